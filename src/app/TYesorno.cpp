/*
 * Builds the fixed-size update question. Label1 and Label2 hold its two lines, "Load Update"
 * accepts and "No thanks" rejects, so exec returns Accepted only when the user chooses to load.
 * AskYesOrNo replaces the title and the labels' "Update" texts before each showing.
 */
#include "app/TYesorno.h"

#include <QPushButton>

namespace huecast::app {

TYesorno::TYesorno(QWidget* parent) : QDialog(parent) {
    setObjectName("Yesorno");
    setWindowTitle("Yes or No");
    setFixedSize(335, 122);
    Label1 = new QLabel("Update", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 8, 303, 20);
    // The labels show lines of a downloaded file: text as it stands, never markup or links.
    Label1->setTextFormat(Qt::PlainText);
    Label2 = new QLabel("Update", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(16, 32, 303, 20);
    Label2->setTextFormat(Qt::PlainText);
    auto* load = new QPushButton("Load Update", this);
    load->setObjectName("Button2");
    load->setGeometry(40, 64, 105, 25);
    connect(load, &QPushButton::clicked, this, &QDialog::accept);
    auto* no = new QPushButton("No thanks", this);
    no->setObjectName("Button1");
    no->setGeometry(184, 64, 105, 25);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace huecast::app
