// The resource compiler's interface: compiles a resource script into binary resources in the windowing
// layer's formats, and describes them for the listing and the generated C++ source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::rc {

// One control of a dialog, as the script gave it (kept for the listing).
struct ControlInfo {
    std::uint16_t id = 0;
    std::string className; // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" or a name
    std::string text;
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

// One compiled resource: its type (an RT_* number), id and bytes, plus a description for the listing.
struct Resource {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::string> listing; // lines describing the resource, first line included
};

struct CompileResult {
    std::vector<Resource> resources; // in script order; empty when there is an error
    std::string error; // "file:line: message"; empty on success
    std::vector<std::string> dependencies; // every file read: script, includes, images
    bool ok() const { return error.empty(); }
};

struct CompileOptions {
    std::vector<std::string> includeDirs; // searched after the including file's own folder
};

// Compiles the script in the file at path. Included files and images are looked up beside the file
// that names them, then in the include folders.
CompileResult CompileFile(const std::string& path, const CompileOptions& options = {});

// Compiles script text as if it were the file `name` in folder `baseDir`.
CompileResult CompileText(std::string_view text, const std::string& name, const std::string& baseDir,
    const CompileOptions& options = {});

// The C++ source that holds every resource as bytes and registers the table with the windowing layer
// through a function `registerFunction` taking no arguments.
std::string GenerateSource(const std::vector<Resource>& resources, const std::string& scriptName,
    const std::string& registerFunction);

// The human-readable listing: every resource's type and id, for dialogs caption and controls.
std::string ListResources(const std::vector<Resource>& resources);

} // namespace tlv::rc
