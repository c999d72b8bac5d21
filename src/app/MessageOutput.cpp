/*
 * An empty Qt message handler; the arguments stay unnamed because nothing reads them.
 */
#include "app/MessageOutput.h"

void myMessageOutput(QtMsgType, const QMessageLogContext&, const QString&)
{
}
