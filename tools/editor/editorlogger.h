#pragma once
// The rules of the editor's logger page without widgets: the views and the
// scrolling of the time axis, the rows of the tab-separated *.XYF file, the
// number of stream values and where a stream value goes. Times are ms since
// the epoch; line 0 of the chart's lines is the design line that no value
// ever reaches, the values' lines lie at 1 and higher.

#include <QString>
#include <QStringList>
#include <optional>

class TLineModel;

// The first view of the cyclic logger, its scroll step, and the view and
// step of the stream logging (the axis showing milliseconds).
inline constexpr qint64 LoggerViewMs = 180000;
inline constexpr qint64 LoggerStepMs = 15000;
inline constexpr qint64 StreamViewMs = 6000;
inline constexpr qint64 StreamStepMs = 1000;

// The scrolling tick: when now comes within one step of the axis' end, the
// end moves by a step, and the start too unless compressed ("Anzeige
// gestaucht": the view grows from its start). True when the axis moved.
bool ScrollAxis(qint64 now, bool streamFormat, bool compressed, qint64& min, qint64& max);

// The lines of the *.XYF file: a header of the lines' titles, then a row per
// point index up to the longest line. oneStamp ("XY (1 Zeitstempel)"): only
// the first line's points carry date and time.
QStringList XyfLines(const TLineModel& lines, bool oneStamp);

// The stream value count of the input box: 1..MaxStreamValues; nullopt for
// anything else (the caller says so and takes DefaultStreamValues).
inline constexpr int MaxStreamValues = 16;
inline constexpr int DefaultStreamValues = 2;
std::optional<int> StreamValueCountOf(const QString& text);
// The line a stream value numbered number (from 1) goes to; -1: ignored.
int StreamLine(int number, int lineCount);
