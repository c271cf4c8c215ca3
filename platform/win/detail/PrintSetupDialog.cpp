// The Print Setup dialog: a printer from the installed ones or the PDF file "printer", the paper
// sizes that printer offers, portrait or landscape, and the four margins in the units of the
// user's locale.
#include "win/detail/PrintSetupDialog_p.h"

#include "win/detail/Printer_p.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tlv::win::detail {
namespace {

// Fills its widgets from a printer object the caller owns and writes nothing to it until accept(),
// so cancelling leaves the printer as it was. The printer list drives the paper list: each entry
// carries its printer name as item data, an empty string marks the PDF entry, and both PapersOf
// and accept() branch on that. Margins go to and from the printer in millimetres and are converted
// only for showing them in inches.
constexpr double kMmPerInch = 25.4;

// The paper sizes offered for the printer chosen: the printer's own, else the common ones.
QList<QPageSize> PapersOf(const QString& printerName)
{
    QList<QPageSize> sizes;
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (!info.isNull())
            sizes = info.supportedPageSizes();
    }
    // Reached with an empty list for the PDF entry, whose name is empty, for a printer that is not
    // found and for one that reports no sizes, so the paper box has entries in all these cases.
    if (sizes.isEmpty()) {
        for (QPageSize::PageSizeId id : { QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
                 QPageSize::A5, QPageSize::B5, QPageSize::Executive })
            sizes.append(QPageSize(id));
    }
    return sizes;
}

} // namespace

PrintSetupDialog::PrintSetupDialog(QPrinter& printer, QWidget* parent)
    : QDialog(parent)
    , printer_(printer)
    , millimetres_(QLocale::system().measurementSystem() == QLocale::MetricSystem)
{
    setWindowTitle("Print Setup");
    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox("Printer", this);
    auto* printerForm = new QFormLayout(printerBox);
    printers_ = new QComboBox(printerBox);
    printers_->setObjectName("printer");
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers_->addItem(name, name);
    printers_->addItem(QString::fromLatin1(kPdfDeviceName), QString()); // data empty: PDF
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    // The PDF entry was added last, so its index is count() - 1: with three installed printers it
    // is 3. findData gives -1 when the printer's name is not among the installed ones, and the
    // default printer is tried next.
    int at = pdf ? printers_->count() - 1 : printers_->findData(printer.printerName());
    if (at < 0) {
        const QString def = QPrinterInfo::defaultPrinterName();
        at = def.isEmpty() ? printers_->count() - 1 : printers_->findData(def);
    }
    // The default printer may be missing from the list too, leaving -1; the first entry is then
    // taken, which exists because the PDF entry is added on each run.
    printers_->setCurrentIndex(std::max(0, at));
    printerForm->addRow("&Name:", printers_);
    layout->addWidget(printerBox);

    auto* paperBox = new QGroupBox("Paper", this);
    auto* paperForm = new QFormLayout(paperBox);
    papers_ = new QComboBox(paperBox);
    papers_->setObjectName("paper");
    paperForm->addRow("Si&ze:", papers_);
    // On the first run the box is still empty, so the wanted size comes from the printer; on later
    // runs it is the user's current choice, which has to be read before clear() drops it.
    auto fillPapers = [this] {
        // The size chosen so far stays chosen when the new printer offers it.
        const QPageSize want
            = papers_->count() ? papers_->currentData().value<QPageSize>() : printer_.pageLayout().pageSize();
        papers_->clear();
        int chosen = 0;
        for (const QPageSize& size : PapersOf(printers_->currentData().toString())) {
            // The count before addItem is the index this size is about to get. With no equivalent
            // size, chosen stays 0 and the first paper is selected.
            if (size.isEquivalentTo(want))
                chosen = papers_->count();
            papers_->addItem(size.name(), QVariant::fromValue(size));
        }
        papers_->setCurrentIndex(chosen);
    };
    // Called by hand once, because the selection made above came before the connection and so did
    // not trigger it.
    fillPapers();
    connect(printers_, &QComboBox::currentIndexChanged, this, fillPapers);

    auto* orientation = new QGroupBox("Orientation", this);
    auto* orientationRow = new QHBoxLayout(orientation);
    // Radio buttons with the same parent exclude each other, so accept() needs to ask only
    // landscape_.
    portrait_ = new QRadioButton("&Portrait", orientation);
    portrait_->setObjectName("portrait");
    landscape_ = new QRadioButton("&Landscape", orientation);
    landscape_->setObjectName("landscape");
    orientationRow->addWidget(portrait_);
    orientationRow->addWidget(landscape_);
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);

    auto* marginBox = new QGroupBox(millimetres_ ? "Margins (millimetres)" : "Margins (inches)", this);
    auto* marginGrid = new QGridLayout(marginBox);
    const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
    const double values[4] = { mm.left(), mm.top(), mm.right(), mm.bottom() };
    const char* labels[4] = { "L&eft:", "&Top:", "&Right:", "&Bottom:" };
    const char* names[4] = { "marginLeft", "marginTop", "marginRight", "marginBottom" };
    for (int i = 0; i < 4; ++i) {
        auto* spin = new QDoubleSpinBox(marginBox);
        spin->setObjectName(names[i]);
        // Decimals and range are set before the value because setValue rounds and clamps to them:
        // 12.7 mm shows as 0.50 inches.
        spin->setDecimals(millimetres_ ? 1 : 2);
        spin->setRange(0, millimetres_ ? 100 : 4);
        spin->setSingleStep(millimetres_ ? 1 : 0.1);
        spin->setValue(millimetres_ ? values[i] : values[i] / kMmPerInch);
        auto* label = new QLabel(labels[i], marginBox);
        label->setBuddy(spin);
        // Two margins to a row, each taking a label column and a field column: i = 2 (right) lands
        // in row 1, columns 0 and 1, and i = 3 (bottom) in row 1, columns 2 and 3.
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(spin, i / 2, (i % 2) * 2 + 1);
        margins_[i] = spin;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(paperBox, 1);
    row->addWidget(orientation);
    layout->addLayout(row);
    layout->addWidget(marginBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Applies the printer first, then paper and orientation, then margins, so that the page settings
// land on the printer they were picked for, and closes the dialog last.
void PrintSetupDialog::accept()
{
    const QString name = printers_->currentData().toString();
    if (name.isEmpty()) {
        // The file is asked for when printing.
        if (printer_.outputFormat() != QPrinter::PdfFormat)
            printer_.setOutputFileName(QString());
        // Set after the file name is cleared, since an empty name can switch QPrinter back to
        // native output. A printer already set to PDF keeps its file name.
        printer_.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer_.setOutputFormat(QPrinter::NativeFormat);
        printer_.setPrinterName(name);
    }
    const QPageSize size = papers_->currentData().value<QPageSize>();
    if (size.isValid())
        printer_.setPageSize(size);
    printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    double mm[4];
    // Back to millimetres when the fields show inches: 0.50 becomes 12.7.
    for (int i = 0; i < 4; ++i)
        mm[i] = millimetres_ ? margins_[i]->value() : margins_[i]->value() * kMmPerInch;
    printer_.setPageMargins(QMarginsF(mm[0], mm[1], mm[2], mm[3]), QPageLayout::Millimeter);
    QDialog::accept();
}

} // namespace tlv::win::detail
