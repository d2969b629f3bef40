#include "app/Ttextform.h"

#include <QVBoxLayout>

namespace huecast::app {

Ttextform::Ttextform() {
    setObjectName("textform");
    setWindowTitle("text form");
    setGeometry(351, 251, 499, 316);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setPlainText("Memo1");
    // Read-only: a file dropped on it loads (the main window's drop), it is not pasted as text.
    Memo1->setReadOnly(true);
    Memo1->setAcceptDrops(false);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void Ttextform::Show() {
    show();
    raise();
}

void Ttextform::Clear() {
    Memo1->clear();
}

void Ttextform::Append(std::string_view line) {
    // Signatures may hold any byte; show them as Latin-1 characters, one per byte.
    Memo1->appendPlainText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

QStringList Ttextform::Lines() const {
    return Memo1->toPlainText().split('\n');
}

}  // namespace huecast::app
