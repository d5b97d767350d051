#include "parentkeys.h"

#include "levelkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Every kind of event a key makes on its way to a widget: held back, none of them reaches the
// widgets' own handling (focus moves, button presses, shortcuts, window closing).
bool is_key_event(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

// The modifiers that turn a letter into something else; Shift (or Caps Lock) leaves M an M.
constexpr Qt::KeyboardModifiers command_modifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

ParentKeys::ParentKeys(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ParentKeys::~ParentKeys()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ParentKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!is_key_event(event->type()))
        return QObject::eventFilter(watched, event);
    // Accepted, a shortcut override tells the application that the key is taken, so it starts
    // no shortcut with it.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        act_on(static_cast<const QKeyEvent*>(event));
    return true;
}

// A key held down repeats; only its first press counts, so holding M does not flicker the sound.
void ParentKeys::act_on(const QKeyEvent* key)
{
    if (key->isAutoRepeat())
        return;
    const Qt::KeyboardModifiers commands = key->modifiers() & command_modifiers;
    if (key->key() == Qt::Key_M && !commands) {
        levelkit::set_sound_off(!levelkit::sound_off());
        emit sound_switched(levelkit::sound_off());
    } else if (key->key() == Qt::Key_Q && commands == Qt::ControlModifier) {
        emit quit_asked();
    }
}
