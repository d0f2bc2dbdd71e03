#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

// Application-wide Enter/Up navigation: in the control kinds named in ClassList, Enter acts as
// Tab (Shift+Enter as Shift+Tab) and Up moves the focus to the previous control, so a barcode
// scanner's trailing Enter leaves the field. Only one instance filters the application at a time:
// a new one takes over and calls the one it replaced, and its destruction puts that one back.
class TEnterZq : public QObject {
    Q_OBJECT
public:
    using MessageEvent = std::function<void(QObject* receiver, QEvent* event, bool& handled)>;

    explicit TEnterZq(QObject* owner = nullptr);
    ~TEnterZq() override;

    static const QStringList kDefaultClassList;

    // Kinds the translation applies to, compared without regard to case.
    QStringList ClassList = kDefaultClassList;
    // Switches the Up handling; Enter is translated either way.
    bool Enabled = true;
    // Sees every event the filter sees, after the replaced filter, as the event now is; setting
    // `handled` swallows it.
    MessageEvent OnMessage;

    // The kind name of a control, in the names ClassList uses ("TEdit", "TComboBox", ...).
    static QString KindName(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One filter step: may replace `event` by a translated one held in `translated`.
    void filterMessage(QObject* watched, QEvent*& event, std::unique_ptr<QEvent>& translated,
                       bool& handled);

    TEnterZq* previous_ = nullptr;
    static TEnterZq* installed_;
    static std::vector<const QEvent*> own_;
};
