#include "app/StartOptions.h"

#include "app/CommandLine.h"
#include "window/Unit1.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// The entry equal to the value (letter case ignored, as the settings load matches), or a new
// entry at the end.
void SelectOrAdd(QComboBox* list, const QString& value) {
    int index = list->findText(value, Qt::MatchFixedString);
    if (index < 0) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

} // namespace

void SelectStartPort(TForm1& form, const TCommandLine& line) {
    if (!line.port.isEmpty())
        SelectOrAdd(form.ComboBox5, line.port);
    if (!line.baud.isEmpty())
        SelectOrAdd(form.ComboBox1, line.baud);
}

void OpenStartPort(TForm1& form, const TCommandLine& line) {
    if (line.open && form.Button3->isEnabled())
        form.Button3->click();
}
