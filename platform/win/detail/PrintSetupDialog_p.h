// The Print Setup dialog of PrintDlg with PD_PRINTSETUP: the printer (the installed printers and
// the PDF file "printer"), paper size, orientation and margins of a toolkit printer. Private.
#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPrinter;
class QRadioButton;

namespace tlv::win::detail {

class PrintSetupDialog : public QDialog {
public:
    // Shows printer's choice; accept() writes the user's choice back into it.
    explicit PrintSetupDialog(QPrinter& printer, QWidget* parent = nullptr);
    void accept() override;

private:
    QPrinter& printer_;
    QComboBox* printers_;
    QComboBox* papers_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QDoubleSpinBox* margins_[4]; // left, top, right, bottom
    bool millimetres_;
};

} // namespace tlv::win::detail
