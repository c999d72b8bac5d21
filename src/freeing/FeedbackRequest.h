// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Asks the user, once in the program's life, to leave feedback on the
// product's store page, and opens the page on OK. bStayOnTop: the box is to
// stay above a window that stays on top, which would hide it otherwise.
void RequestFeedbackOnce(bool bStayOnTop);
