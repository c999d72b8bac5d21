#include "app/MessageOutput.h"

#include "app/DisplayLossSave.h"

void myMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    DisplayLossSave::NoteMessage(type, message);
}
