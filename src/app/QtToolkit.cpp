/*
 * Implements the Toolkit with Qt widgets. Each dialog and message box runs modally over
 * DialogParent, which is the command's window when there is one, and NormalCursorWhileOpen shows
 * the arrow pointer while it waits. Texts pass through FromText and are shown as plain text.
 * AskYesOrNo reuses the dialog given to SetWindows, so SetWindows must run before it.
 * BeginProgress returns a QtProgress whose dialog stays application-modal until the returned
 * pointer is destroyed.
 */
#include "app/QtToolkit.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace huecast::app {
namespace {

constexpr const char* kTitle = "HueCast";

QString FromText(std::string_view text) {
    // Messages keep the carriage returns of their texts; Qt breaks lines at line feeds.
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Each carriage return becomes a line feed, so "a\r\nb" shows with an empty line between a and
    // b.
    s.replace('\r', '\n');
    return s;
}

// A dialog waits for the user: the normal pointer over it even while a command is busy.
class NormalCursorWhileOpen {
  public:
    // Changes the pointer only when an override cursor is already set, and stacks the arrow on top
    // of it; the destructor pops just that one, leaving the busy cursor in place.
    NormalCursorWhileOpen() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursorWhileOpen() {
        if (busy_)
            QApplication::restoreOverrideCursor();
    }
    // Not copyable, so the override is restored exactly once.
    NormalCursorWhileOpen(const NormalCursorWhileOpen&) = delete;
    NormalCursorWhileOpen& operator=(const NormalCursorWhileOpen&) = delete;

  private:
    bool busy_;
};

std::optional<std::string> RunFileDialog(QWidget* parent, const FileDialogSpec& request,
                                         bool save) {
    NormalCursorWhileOpen cursor;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // ExistingFiles lets several existing files be picked; only the first of them is used.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.filter.empty())
        dialog.setNameFilter(QtFilter(request.filter));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.startFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.startFolder));
    if (!request.proposedName.empty())
        dialog.selectFile(QString::fromStdString(request.proposedName));
    // A rejected or closed dialog, or an empty selection, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first of several is used; in the file system's encoding, as open() wants it.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

class QtProgress : public ProgressReporter {
  public:
    QtProgress(QWidget* parent, const std::string& text)
        : dialog_(QString::fromStdString(text), "Cancel", 0, 0, parent) {
        dialog_.setObjectName("Progress");
        dialog_.setWindowTitle(kTitle);
        // The whole application waits: a command of another window (the generator's) must not
        // run inside the download, which keeps processing events.
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(0);
        dialog_.setValue(0);
        // Shown at once, not when its timer first fires: the modality must hold from the start.
        dialog_.show();
    }
    bool Update(int64_t done, int64_t total) override {
        // Scaled to fit the dialog's int range.
        const int scale = total > 1000000 ? 1000 : 1;
        dialog_.setMaximum(static_cast<int>(total / scale));
        if (total > 0)
            dialog_.setValue(static_cast<int>(std::min(done, total) / scale));
        // Lets the dialog repaint and take a Cancel click; once it is cancelled, the call returns
        // false and the caller stops.
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
};

}  // namespace

// Takes the pieces as name and pattern pairs, so "PNG|*.png|All|*" gives "PNG (*.png);;All (*)".
// An odd last piece has no pattern and is dropped, and an empty string gives an empty filter.
QString QtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + parts[i + 1] + ")";
    return filters.join(";;");
}

QWidget* QtToolkit::DialogParent() const {
    return CommandWindow() ? CommandWindow() : mainWindow_;
}

std::optional<std::string> QtToolkit::OpenFileDialog(const FileDialogSpec& request) {
    return RunFileDialog(DialogParent(), request, false);
}

std::optional<std::string> QtToolkit::SaveFileDialog(const FileDialogSpec& request) {
    return RunFileDialog(DialogParent(), request, true);
}

void QtToolkit::RunBox(QMessageBox::Icon icon, std::string_view text,
                       std::string_view informativeText) {
    NormalCursorWhileOpen cursor;
    QMessageBox box(icon, kTitle, FromText(text), QMessageBox::Ok, DialogParent());
    // Texts can come from files and servers: never render them as markup.
    box.setTextFormat(Qt::PlainText);
    if (!informativeText.empty()) {
        box.setInformativeText(FromText(informativeText));
        // setInformativeText has no text-format option, so the label Qt makes for that text is
        // found by its object name and set to plain text; when no child has that name, it is left
        // as Qt made it.
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
    box.exec();
}

void QtToolkit::ShowMessageBox(std::string_view text, std::string_view informativeText) {
    RunBox(QMessageBox::NoIcon, text, informativeText);
}

void QtToolkit::ShowErrorBox(std::string_view text, std::string_view informativeText) {
    RunBox(QMessageBox::Critical, text, informativeText);
}

bool QtToolkit::AskToProceed(std::string_view question, const std::string& proceed) {
    NormalCursorWhileOpen cursor;
    QMessageBox box(QMessageBox::Question, kTitle, FromText(question), QMessageBox::NoButton,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    // Only a click on this button answers true; Cancel, or any other way of closing the box,
    // answers false.
    QPushButton* yes = box.addButton(QString::fromStdString(proceed), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

UnsavedAnswer QtToolkit::AskSaveDiscardCancel(std::string_view question) {
    NormalCursorWhileOpen cursor;
    QMessageBox box(QMessageBox::Warning, kTitle, FromText(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, DialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            return UnsavedAnswer::kSave;
        case QMessageBox::Discard:
            return UnsavedAnswer::kDiscard;
        // Anything but Save or Discard, Cancel included, counts as a cancel.
        default:
            return UnsavedAnswer::kCancel;
    }
}

bool QtToolkit::AskYesOrNo(const std::string& caption, const std::string& line1,
                           const std::string& line2) {
    NormalCursorWhileOpen cursor;
    // Reuses the one dialog, which is null until SetWindows; its title and both lines are
    // overwritten on every call.
    yesorno_->setWindowTitle(QString::fromStdString(caption));
    yesorno_->Label1->setText(QString::fromStdString(line1));
    yesorno_->Label2->setText(QString::fromStdString(line2));
    return yesorno_->exec() == QDialog::Accepted;
}

std::unique_ptr<ProgressReporter> QtToolkit::BeginProgress(const std::string& text) {
    // The dialog shows at once and stays until the returned reporter is destroyed.
    return std::make_unique<QtProgress>(DialogParent(), text);
}

}  // namespace huecast::app
