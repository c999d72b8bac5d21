// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSnapshot.h"
#include "details/DetailsSources.h"
#include "details/MomentRing.h"
#include "details/PressureMoment.h"

#include <QWidget>

#include <optional>

class DetailsRefresher;
class MemoryHistory;
class ProcessTableModel;
class Ui_DetailsWindow;

// "Memory Details": what the main window's figures leave open on Linux, in
// sections: the memory available to programs, the pressure stall figures,
// swap, the history of the last ten minutes and the processes that hold the
// most memory. An ordinary framed window in the chosen style, never
// translucent; it reads the system only while it is shown.
class DetailsWindow : public QWidget
{
    Q_OBJECT

public:
    // history is the program's, kept whether or not this window is open.
    explicit DetailsWindow(const MemoryHistory* history, const DetailsSources& sources = DetailsSources(),
                           QWidget* parent = nullptr);
    ~DetailsWindow() override;

    // 0 is the classic style; any other value the dark one.
    void SetStyle(int style);
    // Shows the window beside anchor (the main window's frame) the first
    // time, and brings it to the front and gives it the keyboard.
    void Open(const QRect& anchor);

public slots:
    void OnRefreshed(const DetailsSnapshot& snapshot);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The sections scroll where the screen is too short for them.
    void SetUpScrolling();
    // The smallest the window may get, before the page of sections scrolls.
    void KeepSmallestSize();
    void ShowAvailable(const DetailsSnapshot& snapshot);
    void ShowPressure(const DetailsSnapshot& snapshot);
    void ShowSwap(const DetailsSnapshot& snapshot);

    Ui_DetailsWindow* ui;
    const MemoryHistory* memoryHistory;
    DetailsRefresher* refresher;
    ProcessTableModel* processes;
    // The pressure line of the history, for the time the window is open.
    MomentRing<PressureMoment> pressureMoments;
    // The swap counters of the reading before, for the rates.
    std::optional<SwapCounters> earlierCounters;
    qint64 earlierMsecs = 0;
};
