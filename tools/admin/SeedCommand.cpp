// placeholder
#include "Commands.h"
namespace admin {
std::vector<CommandSpec> SeedCommands()
{
    return {};
}
} // namespace admin
