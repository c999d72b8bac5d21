#pragma once

#include <QtGlobal>

// Whether the process has ended. A zombie has ended too: only its reaping,
// by its parent or whoever adopted it, is left.
bool HasEnded(qint64 processId);
