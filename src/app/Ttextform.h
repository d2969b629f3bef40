// The log window "text form": one text area that commands clear and append to.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include "common/LogSink.h"

namespace huecast::app {

class Ttextform : public QWidget, public LogSink {
  public:
    Ttextform();
    void Show() override;
    void Clear() override;
    void Append(std::string_view line) override;
    QStringList Lines() const;

    QPlainTextEdit* Memo1;
};

}  // namespace huecast::app
