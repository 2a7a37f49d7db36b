#pragma once
// Answers a parameter dialog shown modally: the test queues what to do before Execute.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

#include "params/XMLParams.h"

namespace imp::dialogtest {

// Runs answer on the dialog once it is shown modally.
inline void WhenShown(const std::function<void(TXMLParams&)>& answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = dynamic_cast<TXMLParams*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

}  // namespace imp::dialogtest
