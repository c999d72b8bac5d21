// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/StatsMap.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QTimer>

class FreeMemoryFlow;
class QMovie;
class ToolFailure;
class Ui_MainDialog;
struct RunOutcome;

// The main window: the memory figures as text and as a pie chart, movable by
// dragging anywhere inside it, with a close circle while it has no title bar,
// and the "Free Memory" button with the wait and the amount of each run.
class MainDialog : public QFrame
{
    Q_OBJECT

public:
    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    void SetStyle(int style);
    void setVisible(bool visible) override;
    const StatsMap& Stats() const { return stats; }
    // The latest sample's pie slices, worked out once for every chart of it.
    const QList<int>& Spans() const { return sampleSpans; }
    // Writes the warning's choice and where the window is, as its end does.
    void SaveState() const;

signals:
    // The last step of every sample, once the window shows its figures.
    void StatsUpdated(const StatsMap& stats);

public slots:
    // The ways into a freeing run (OnFreeMem to OnFailed, SetAutoHide, Abort
    // and Reset) hand their work on to the flow of the run, which says by its
    // signals what the window shows. The flow makes the worker, and a new one
    // after an abort, and hands each to the window to tie its end of a run
    // to OnFinished, OnTerminated and OnFailed.
    void OnFreeMem();
    void OnFinished();
    void OnTerminated();
    void OnFailed(const ToolFailure& failure);
    void OnTimeOut();
    void UpdateStats(bool bForce = false);
    void SetAutoHide(bool b);
    void SetUpdateFrequency(int n);
    void RemindFeedback();

protected slots:
    void Abort();
    void Reset();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap CreatePieChart() const;
    bool IsFrameless() const;
    void RestoreState();
    void ConnectFlow();
    void ShowWait();
    void ShowOutcome(const RunOutcome& outcome);
    void ShowFailure(const ToolFailure& failure);
    void GiveButtonBack();
    void ShowReturned(const QString& text, bool isReason);
    void ShowResult();
    void NameFigures();
    void ExplainFigures();
    void FollowCompositor();
    void SetTranslucent(bool translucent);

    Ui_MainDialog* ui;
    StatsMap stats;
    FreeMemoryFlow* flow;
    QPoint dragOffset;
    QRectF closeRect{4.0, 4.0, 14.0, 14.0};
    bool bHover = false;
    QTimer timerUpdate;
    QMovie* movieWait = nullptr;
    QList<int> sampleSpans;
    // What the chart on the label was drawn from.
    QList<int> chartSpans;
    qreal chartRatio = 0;
    bool bDarkStyle = false;
    // Whether the style sheet gives the window a background or border.
    bool bSheetBackground = false;
};
