#include "app/Style.h"

#include "window/Style.h"

#include <QApplication>

void ApplyStyle(QApplication& app) {
    ApplyDarkGoldStyle(app);
}
