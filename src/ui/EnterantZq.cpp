#include "ui/EnterantZq.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>

TEnterZq* TEnterZq::installed_ = nullptr;
std::vector<const QEvent*> TEnterZq::own_;

namespace {

// Marks an event this component sends itself while it is being delivered, so the filter lets it
// through untouched (other events, for instance those of a modal box opened meanwhile, are not).
class OwnEvent {
public:
    OwnEvent(std::vector<const QEvent*>& own, const QEvent* e) : own_(own) { own_.push_back(e); }
    ~OwnEvent() { own_.pop_back(); }
    OwnEvent(const OwnEvent&) = delete;
    OwnEvent& operator=(const OwnEvent&) = delete;

private:
    std::vector<const QEvent*>& own_;
};

} // namespace

const QStringList TEnterZq::kDefaultClassList = {
    QStringLiteral("TMaskEdit"),        QStringLiteral("TEdit"),
    QStringLiteral("TDBEdit"),          QStringLiteral("TEditMoeda"),
    QStringLiteral("TCheckBox"),        QStringLiteral("TDBCheckBox"),
    QStringLiteral("TComboBox"),        QStringLiteral("TDBComboBox"),
    QStringLiteral("TListBox"),         QStringLiteral("TDBListBox"),
    QStringLiteral("TDBLookupListBox"), QStringLiteral("TDBLookupComboBox"),
    QStringLiteral("TSpinEdit"),        QStringLiteral("TDateTimePicker"),
    QStringLiteral("TRadioGroup"),      QStringLiteral("TDBRadioGroup"),
    QStringLiteral("TRadioButton"),     QStringLiteral("TDBRadioButton"),
    QStringLiteral("TcxDBDateEdit"),
};

TEnterZq::TEnterZq(QObject* owner) : QObject(owner) {
    previous_ = installed_;
    if (auto* app = QCoreApplication::instance()) {
        if (previous_)
            app->removeEventFilter(previous_);
        app->installEventFilter(this);
    }
    installed_ = this;
}

TEnterZq::~TEnterZq() {
    auto* app = QCoreApplication::instance();
    if (installed_ == this) {
        if (app)
            app->removeEventFilter(this);
        installed_ = previous_;
        if (previous_ && app)
            app->installEventFilter(previous_);
        return;
    }
    // Destroyed out of order: the one that replaced us calls our predecessor from now on.
    for (TEnterZq* z = installed_; z; z = z->previous_) {
        if (z->previous_ == this) {
            z->previous_ = previous_;
            break;
        }
    }
}

QString TEnterZq::KindName(const QWidget* w) {
    if (!w)
        return {};
    // The editor inside a spin box or an editable combo box stands for its control.
    if (qobject_cast<const QLineEdit*>(w) && w->parentWidget() &&
        (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
         qobject_cast<const QComboBox*>(w->parentWidget())))
        return KindName(w->parentWidget());
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->inputMask().isEmpty() ? QStringLiteral("TEdit") : QStringLiteral("TMaskEdit");
    if (qobject_cast<const QCheckBox*>(w))
        return QStringLiteral("TCheckBox");
    if (qobject_cast<const QRadioButton*>(w))
        return QStringLiteral("TRadioButton");
    if (qobject_cast<const QComboBox*>(w))
        return QStringLiteral("TComboBox");
    if (qobject_cast<const QDateTimeEdit*>(w))
        return QStringLiteral("TDateTimePicker");
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return QStringLiteral("TSpinEdit");
    if (qobject_cast<const QListView*>(w))
        return QStringLiteral("TListBox");
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->findChild<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)
                   ? QStringLiteral("TRadioGroup")
                   : QStringLiteral("TGroupBox");
    if (qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("TButton");
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return QStringLiteral("TMemo");
    if (qobject_cast<const QAbstractItemView*>(w))
        return QStringLiteral("TDBGrid");
    return QString::fromLatin1(w->metaObject()->className());
}

void TEnterZq::filterMessage(QObject* watched, QEvent*& event, std::unique_ptr<QEvent>& translated,
                             bool& handled) {
    const QEvent::Type type = event->type();
    QWidget* focused = QApplication::focusWidget();
    // Only the delivery to the focused control counts: an ignored key travels on to the
    // parents and passes here again. An open drop-down list keeps its keys.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && focused && watched == focused &&
        !QApplication::activePopupWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = type == QEvent::KeyPress;
        const bool enter = press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        const bool up = Enabled && key->key() == Qt::Key_Up;
        const QString kind = (enter || up) ? KindName(focused) : QString();
        if ((enter || up) && ClassList.contains(kind, Qt::CaseInsensitive)) {
            const bool combo = kind == QLatin1String("TComboBox") ||
                               kind == QLatin1String("TDBComboBox") ||
                               kind == QLatin1String("TDBLookupComboBox");
            const bool asTab = press && (combo || enter);
            if (!combo && up && press) {
                // The window moves the focus back, as Shift+Tab would; the key itself goes on.
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
                OwnEvent mark(own_, &back);
                QCoreApplication::sendEvent(focused->window(), &back);
            } else if (asTab) {
                const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
                const bool backwards = mods.testFlag(Qt::ShiftModifier);
                translated = std::make_unique<QKeyEvent>(
                    QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab, mods,
                    QStringLiteral("\t"), key->isAutoRepeat());
                event = translated.get();
            }
        }
    }
    if (previous_)
        previous_->filterMessage(watched, event, translated, handled);
    if (OnMessage)
        OnMessage(watched, event, handled);
}

bool TEnterZq::eventFilter(QObject* watched, QEvent* event) {
    if (std::find(own_.begin(), own_.end(), event) != own_.end())
        return false;
    QEvent* current = event;
    std::unique_ptr<QEvent> translated;
    bool handled = false;
    filterMessage(watched, current, translated, handled);
    if (handled)
        return true;
    if (current != event) {
        // The translated Tab replaces the original key. Its window moves the focus, as for a
        // Tab the control does not keep for itself (a date edit would step through its
        // sections instead).
        OwnEvent mark(own_, current);
        auto* w = qobject_cast<QWidget*>(watched);
        QCoreApplication::sendEvent(w ? w->window() : watched, current);
        return true;
    }
    return false;
}
