#pragma once

#include "stats/StatsMap.h"

#include <QFrame>
#include <QPoint>
#include <QRectF>
#include <QTimer>

class QMovie;
class Ui_MainDialog;
class WorkerThread;

// The main window: the memory figures as text and as a pie chart, movable by
// dragging anywhere inside it, with a close circle while it has no title bar.
class MainDialog : public QFrame
{
    Q_OBJECT

public:
    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    void SetStyle(int style);

public slots:
    void OnTimeOut();
    void UpdateStats(bool bForce = false);
    void SetUpdateFrequency(int n);

protected slots:
    void Abort();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap CreatePieChart() const;
    bool IsFrameless() const;
    void RestoreState();

    Ui_MainDialog* ui;
    WorkerThread* worker;
    StatsMap stats;
    bool bNoWarning = false;
    QPoint dragOffset;
    QRectF closeRect{4.0, 4.0, 14.0, 14.0};
    bool bHover = false;
    QTimer timerUpdate;
    QMovie* movieWait = nullptr;
};
