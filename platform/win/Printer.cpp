// Printer and preview DCs over the toolkit's printer: a printer DC paints on a QPrinter (a system
// printer or a PDF file) between StartDoc and EndDoc; a preview DC records each page as a picture
// with the printer's metrics and plays it back scaled onto another DC.
#include "win/Printer.h"

#include "win/LastError.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/FindOwned_p.h"
#include "win/detail/Printer_p.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace tlv::win::detail {
namespace {

// Keeps a job for each printer or preview DC in a map keyed by the DC's handle, where the document
// and page calls look it up. CreateDC selects a printer, applies the DEVMODE and registers the
// job; StartDoc, StartPage, EndPage and EndDoc move it through inDoc and inPage, and a call that
// does not fit the state returns SP_ERROR. A printer job paints on its QPrinter, while a preview
// job records pages as pictures that PlayPreviewPage scales onto another DC. DevModeOf and
// ApplyDevMode translate between the toolkit's settings and a DEVMODE.
struct PaperCode {
    short dm;
    QPageSize::PageSizeId id;
};

// Searched by dm in ApplyDevMode and by id in DevModeOf. The first match wins both ways, so a
// repeated code or id would hide the later row.
constexpr PaperCode kPapers[] = {
    { DMPAPER_LETTER, QPageSize::Letter },
    { DMPAPER_LEGAL, QPageSize::Legal },
    { DMPAPER_EXECUTIVE, QPageSize::Executive },
    { DMPAPER_A3, QPageSize::A3 },
    { DMPAPER_A4, QPageSize::A4 },
    { DMPAPER_A5, QPageSize::A5 },
    { DMPAPER_B5, QPageSize::B5 },
};

// One printer or preview DC with its toolkit objects. The DC object points at printer and painter,
// so both live exactly as long as the job.
struct PrintJob {
    // Declared before painter, so that it is destroyed after the painter that may be working on
    // it.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    // Not freed with the job: DeletePrinterDC hands it to DestroyDC.
    DeviceContext* dc = nullptr;
    bool preview = false;
    bool inDoc = false;
    bool inPage = false;
    // Counts the sheets of the current document; StartDoc sets it back to 0.
    int pagesStarted = 0;
    QString pdfFile; // the PDF being written, removed on AbortDoc
    // Preview only: the page being recorded and the finished ones.
    std::unique_ptr<QPicture> recording;
    // Stay after EndDoc, until ClearPreviewPages or the end of the DC. A second document on the
    // same DC adds to them.
    std::vector<std::unique_ptr<QPicture>> pages;
};

// The map is built on first use. Holding jobs by pointer keeps each one at a fixed address when it
// is moved in, which matters because its DC already points at the painter inside it.
std::map<HDC, std::unique_ptr<PrintJob>>& Jobs()
{
    static std::map<HDC, std::unique_ptr<PrintJob>> jobs;
    return jobs;
}

PrintJob* JobOf(HDC hdc)
{
    return FindOwned(Jobs(), hdc);
}

// The DC's capabilities from the printer: the printable area is the device, the sheet around it.
void DescribePrinter(DeviceContext& dc, QPrinter& printer)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // A sheet of 4960 by 7016 pixels with margins of 100 reports a size of 4760 by 6816 and an
    // offset of 100, 100.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    dc.SetReportedSize(page.size().toSize());
    dc.SetPhysicalPage(paper.size().toSize(), (page.topLeft() - paper.topLeft()).toPoint());
}

HDC NewJobDC(std::unique_ptr<PrintJob> job)
{
    QPrinter& printer = *job->printer;
    job->dc = NewDC(DeviceContext::Target::Painter, printer.resolution(), printer.resolution());
    DescribePrinter(*job->dc, printer);
    if (job->preview) {
        // Gives the DC a paint device even before the first StartPage.
        job->recording = std::make_unique<QPicture>();
        job->dc->SetPaintDevice(job->recording.get(), &job->painter);
    } else {
        job->dc->SetPaintDevice(&printer, &job->painter);
    }
    HDC hdc = job->dc->Handle();
    Jobs()[hdc] = std::move(job);
    return hdc;
}

// Cuts the name to size - 1 bytes of UTF-8 and terminates it, so a 32-byte field takes at most 31
// bytes of text. size must not be 0, or the subtraction wraps.
void CopyName(CHAR* to, size_t size, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    const size_t n = std::min(size - 1, static_cast<size_t>(utf8.size()));
    std::memcpy(to, utf8.constData(), n);
    to[n] = '\0';
}

} // namespace

// An output name outranks the device and means PDF to that file. An empty device means the
// system's default printer. On false the printer has not been changed.
bool SelectPrinter(QPrinter& printer, const std::string& device, const std::string& output)
{
    if (!output.empty() || device == kPdfDeviceName) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(output));
        return true;
    }
    QPrinterInfo info = device.empty() ? QPrinterInfo::defaultPrinter()
                                       : QPrinterInfo::printerInfo(QString::fromStdString(device));
    if (info.isNull())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    return true;
}

// Applies the settings whose bit in dmFields is set and leaves the others as they are. When
// dmDriverExtra is large enough for margins, dm must be the start of a block that really holds
// them at dmSize, not a copy of the struct alone.
void ApplyDevMode(QPrinter& printer, const DEVMODE& dm)
{
    if (dm.dmFields & DM_PAPERSIZE) {
        const auto* it = std::find_if(std::begin(kPapers), std::end(kPapers),
            [&](const PaperCode& p) { return p.dm == dm.dmPaperSize; });
        if (it != std::end(kPapers))
            printer.setPageSize(QPageSize(it->id));
    }
    // Sizes are in tenths of a millimetre: 2100 by 2970 gives 210 by 297 mm. A paper code other
    // than 0 outranks them, even one that kPapers lacks; code 0, which DevModeOf writes for an
    // unlisted size, lets them through.
    if ((dm.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH)
        && (!(dm.dmFields & DM_PAPERSIZE) || dm.dmPaperSize == 0) && dm.dmPaperLength > 0
        && dm.dmPaperWidth > 0)
        printer.setPageSize(
            QPageSize(QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0), QPageSize::Millimeter));
    if (dm.dmFields & DM_ORIENTATION)
        printer.setPageOrientation(
            dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0)
        printer.setCopyCount(dm.dmCopies);
    if (dm.dmFields & DM_COLLATE)
        printer.setCollateCopies(dm.dmCollate == DMCOLLATE_TRUE);
    if (dm.dmFields & DM_COLOR)
        printer.setColorMode(dm.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if (dm.dmFields & DM_DUPLEX)
        printer.setDuplex(dm.dmDuplex == DMDUP_VERTICAL ? QPrinter::DuplexLongSide
                : dm.dmDuplex == DMDUP_HORIZONTAL       ? QPrinter::DuplexShortSide
                                                        : QPrinter::DuplexNone);
    // Margins come last because the toolkit checks them against the page layout in force, so size
    // and orientation must already be set.
    if (dm.dmDriverExtra >= sizeof(DevModeMargins) && dm.dmSize >= sizeof(DEVMODE)) {
        DevModeMargins m;
        // Copied instead of cast, since the bytes at dmSize need not be aligned for the struct.
        std::memcpy(&m, reinterpret_cast<const char*>(&dm) + dm.dmSize, sizeof m);
        // The tag tells this layer's margins from other driver data, whose bytes would make no
        // sense as lengths.
        if (std::memcmp(m.tag, DevModeMargins().tag, sizeof m.tag) == 0 && m.left >= 0 && m.top >= 0
            && m.right >= 0 && m.bottom >= 0)
            printer.setPageMargins(
                QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0),
                QPageLayout::Millimeter);
    }
}

// Gives hundredths of a millimetre, so 12.7 mm becomes 1270. The tag comes from the struct's own
// defaults.
DevModeMargins MarginsOf(const QPrinter& printer)
{
    const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
    DevModeMargins m;
    m.left = LONG(std::lround(mm.left() * 100));
    m.top = LONG(std::lround(mm.top() * 100));
    m.right = LONG(std::lround(mm.right() * 100));
    m.bottom = LONG(std::lround(mm.bottom() * 100));
    return m;
}

// dmDriverExtra stays 0, so the result can be passed to ApplyDevMode by itself; MakeDevMode
// appends the margins.
DEVMODE DevModeOf(const QPrinter& printer)
{
    DEVMODE dm {};
    CopyName(dm.dmDeviceName, sizeof dm.dmDeviceName,
        printer.outputFormat() == QPrinter::PdfFormat ? QString::fromLatin1(kPdfDeviceName)
                                                      : printer.printerName());
    dm.dmSpecVersion = 0x0320;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLLATE
        | DM_COLOR | DM_DUPLEX | DM_PRINTQUALITY | DM_YRESOLUTION;
    const QPageLayout layout = printer.pageLayout();
    dm.dmOrientation
        = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QPageSize::PageSizeId id = layout.pageSize().id();
    const auto* it = std::find_if(
        std::begin(kPapers), std::end(kPapers), [&](const PaperCode& p) { return p.id == id; });
    // Code 0 makes ApplyDevMode fall back to the width and length below.
    dm.dmPaperSize = it != std::end(kPapers) ? it->dm : 0;
    // pageSize leaves out the orientation, which dmOrientation carries: A4 gives 2100 by 2970 in
    // landscape too.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    dm.dmPaperWidth = static_cast<short>(std::lround(mm.width() * 10));
    dm.dmPaperLength = static_cast<short>(std::lround(mm.height() * 10));
    dm.dmScale = 100;
    dm.dmCopies = static_cast<short>(printer.copyCount());
    dm.dmCollate = printer.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    dm.dmColor = printer.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm.dmDuplex = printer.duplex() == QPrinter::DuplexLongSide ? DMDUP_VERTICAL
        : printer.duplex() == QPrinter::DuplexShortSide        ? DMDUP_HORIZONTAL
                                                               : DMDUP_SIMPLEX;
    dm.dmPrintQuality = static_cast<short>(printer.resolution());
    dm.dmYResolution = static_cast<short>(printer.resolution());
    CopyName(dm.dmFormName, sizeof dm.dmFormName, layout.pageSize().name());
    return dm;
}

// Returns false, with nothing done, for a DC that has no job here.
bool DeletePrinterDC(HDC hdc)
{
    auto it = Jobs().find(hdc);
    if (it == Jobs().end())
        return false;
    PrintJob& job = *it->second;
    // Must run while the job is still in the map, because AbortDoc looks it up by handle. It also
    // removes the unfinished PDF.
    if (job.inDoc && !job.preview)
        AbortDoc(hdc);
    // recording is declared after painter and so destroyed before it; a painter still active would
    // outlive its picture.
    if (job.painter.isActive())
        job.painter.end();
    // The DC goes first, since it points at the printer and painter that erase destroys.
    DestroyDC(job.dc);
    Jobs().erase(it);
    return true;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODE* lpInitData)
{
    // The display "driver": a DC that measures like the screen (drawing on it shows nowhere).
    if (lpszDriver && QString::fromUtf8(lpszDriver).compare("DISPLAY", Qt::CaseInsensitive) == 0)
        return CreateCompatibleDC(nullptr);
    auto job = std::make_unique<PrintJob>();
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A null device and output count as empty and select the default printer.
    if (!SelectPrinter(*job->printer, lpszDevice ? lpszDevice : "", lpszOutput ? lpszOutput : "")) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    if (lpInitData)
        ApplyDevMode(*job->printer, *lpInitData);
    return NewJobDC(std::move(job));
}

int StartDoc(HDC hdc, const DOCINFO* lpdi)
{
    PrintJob* job = JobOf(hdc);
    if (!job || job->inDoc)
        return SP_ERROR;
    job->pagesStarted = 0;
    // A preview opens no painter yet; StartPage does so for each page.
    if (job->preview) {
        job->inDoc = true;
        return 1;
    }
    QPrinter& printer = *job->printer;
    if (lpdi && lpdi->lpszDocName)
        printer.setDocName(QString::fromUtf8(lpdi->lpszDocName));
    // An output file turns even a system printer's DC into a PDF writer, and the printer stays one
    // after this document.
    if (lpdi && lpdi->lpszOutput && *lpdi->lpszOutput) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(lpdi->lpszOutput));
    }
    job->pdfFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (printer.outputFormat() == QPrinter::PdfFormat && job->pdfFile.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER); // a PDF "printer" chosen without a file
        return SP_ERROR;
    }
    if (!job->painter.begin(&printer)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    // Measured again, because the switch to PDF above can change the sheet and its printable area.
    DescribePrinter(*job->dc, printer);
    // Set last, so that a failed StartDoc leaves the job ready for another try.
    job->inDoc = true;
    return 1;
}

int StartPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inDoc || job->inPage)
        return SP_ERROR;
    if (job->preview) {
        // Each page gets its own picture, and the DC is pointed at it before the painter opens.
        job->recording = std::make_unique<QPicture>();
        job->dc->SetPaintDevice(job->recording.get(), &job->painter);
        if (!job->painter.begin(job->recording.get()))
            return SP_ERROR;
    } else if (job->pagesStarted > 0 && !job->printer->newPage()) {
        // The toolkit opens the first sheet with the document; later ones are asked for.
        return SP_ERROR;
    }
    // Counted only on success, so a failed first page does not make the next try ask for a second
    // sheet.
    ++job->pagesStarted;
    job->inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inPage)
        return SP_ERROR;
    // On a printer nothing more happens here: the sheet is finished by the next newPage or by
    // EndDoc.
    job->inPage = false;
    if (job->preview) {
        // Ending the painter completes the picture, so it must come before the picture is stored.
        job->painter.end();
        job->pages.push_back(std::move(job->recording));
        // A spare picture takes over as the DC's device between pages; otherwise the DC would
        // still point at the stored page.
        job->recording = std::make_unique<QPicture>();
        job->dc->SetPaintDevice(job->recording.get(), &job->painter);
    }
    return 1;
}

int EndDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inDoc)
        return SP_ERROR;
    // Closes a page left open, which for a preview is what adds it to the finished ones.
    if (job->inPage)
        EndPage(hdc);
    job->inDoc = false;
    if (job->preview)
        return 1;
    // The printer's painter has stayed open since StartDoc, and ending it completes the document.
    return job->painter.end() ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->inDoc)
        return SP_ERROR;
    job->inDoc = false;
    job->inPage = false;
    // The page being recorded does not join the list, but pages finished earlier stay.
    if (job->preview) {
        if (job->painter.isActive())
            job->painter.end();
        return 1;
    }
    // Comes before the painter ends, because ending it normally would complete the document.
    job->printer->abort();
    if (job->painter.isActive())
        job->painter.end();
    // Deleted after the painter has ended and no longer writes to the file.
    if (!job->pdfFile.isEmpty())
        QFile::remove(job->pdfFile);
    return 1;
}

namespace tlv::win {

// The source lends its layout, resolution and measurements; the preview keeps no pointer to it.
HDC CreatePreviewDC(HDC hdcPrinter)
{
    PrintJob* source = JobOf(hdcPrinter);
    if (!source)
        return nullptr;
    auto job = std::make_unique<PrintJob>();
    job->preview = true;
    // A PDF printer with the source's page layout and resolution measures like the source.
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setPageLayout(source->printer->pageLayout());
    job->printer->setResolution(source->printer->resolution());
    HDC hdc = NewJobDC(std::move(job));
    // The exact geometry of the source, whose driver may have its own margins.
    DeviceContext* dc = LookupDC(hdc);
    // Replaces the figures that NewJobDC took from the PDF printer.
    dc->SetReportedSize(source->dc->ReportedSize());
    dc->SetPhysicalPage(source->dc->PhysicalSize(), source->dc->PhysicalOffset());
    return hdc;
}

// Counts finished pages only; one being recorded joins at EndPage.
int GetPreviewPageCount(HDC hdcPreview)
{
    PrintJob* job = JobOf(hdcPreview);
    return job && job->preview ? static_cast<int>(job->pages.size()) : 0;
}

void ClearPreviewPages(HDC hdcPreview)
{
    if (PrintJob* job = JobOf(hdcPreview); job && job->preview)
        job->pages.clear();
}

// Pages count from 0, and lprcSheet stands for the whole sheet of paper, not just its printable
// area.
BOOL PlayPreviewPage(HDC hdcPreview, int nPage, HDC hdcTarget, const RECT* lprcSheet)
{
    PrintJob* job = JobOf(hdcPreview);
    DeviceContext* target = LookupDC(hdcTarget);
    if (!job || !job->preview || !target || !lprcSheet || nPage < 0
        || nPage >= static_cast<int>(job->pages.size()))
        return FALSE;
    const QRect sheet = target->ToDeviceRect(*lprcSheet);
    const QSize physical = job->dc->PhysicalSize();
    // Also keeps the scale below from dividing by zero.
    if (sheet.isEmpty() || physical.isEmpty())
        return FALSE;
    DeviceContext::PaintScope painter(*target);
    if (!painter.IsActive())
        return FALSE;
    painter->setClipRect(sheet, Qt::IntersectClip);
    painter->translate(sheet.topLeft());
    // The order matters: after this step, units are printer pixels, so the offset that follows is
    // scaled too. A sheet 496 pixels wide for 4960 printer pixels scales by 0.1, and an offset of
    // 100 lands 10 pixels in.
    painter->scale(double(sheet.width()) / physical.width(), double(sheet.height()) / physical.height());
    painter->translate(job->dc->PhysicalOffset());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Playing a picture scales it by the target's resolution over the picture's own (the
    // screen's); the page is scaled to the sheet already, so that step is undone. It is 1 on the
    // screen and matters on a printer.
    const QPicture& page = *job->pages[nPage];
    // A 96 dpi picture on a 600 dpi printer would be enlarged 6.25 times; this factor of 0.16
    // cancels that.
    painter->scale(double(page.logicalDpiX()) / painter->device()->logicalDpiX(),
        double(page.logicalDpiY()) / painter->device()->logicalDpiY());
    painter->drawPicture(0, 0, page);
    return TRUE;
}

} // namespace tlv::win
