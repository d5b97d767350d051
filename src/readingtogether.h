#ifndef READINGTOGETHER_H
#define READINGTOGETHER_H

#include <QImage>
#include <QStringList>

#include <functional>

// What PicObject::ReadingTogether rests on: whether one lives now, and the reading of a screen's
// picture files side by side, by the GUI thread and helper threads started once for the whole game.
namespace readingtogether {

// Whether a PicObject::ReadingTogether lives now.
bool active();

// Reads every file into its picture, the helpers and the GUI thread side by side. The GUI thread
// first does the work left to it by PicObject::ReadingTogether::meanwhile, then reads what is
// left, and hands each picture to `take` as soon as it is read, in any order; it returns once all
// have been taken.
void read_side_by_side(const QStringList& paths,
                       const std::function<void(qsizetype, QImage)>& take);

} // namespace readingtogether

#endif // READINGTOGETHER_H
