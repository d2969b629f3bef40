// "Yes or No": the update check's question dialog. The check fills its caption and labels.
#pragma once

#include <QDialog>
#include <QLabel>

namespace huecast::app {

class TYesorno : public QDialog {
  public:
    explicit TYesorno(QWidget* parent);
    QLabel* Label1;
    QLabel* Label2;
};

}  // namespace huecast::app
