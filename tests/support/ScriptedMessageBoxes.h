#pragma once

#include "station/MessageBoxes.h"

#include <QStringList>
#include <deque>

// Records every box shown ("error: text", "question: text", "message: text",
// "general: text") and answers questions from a queue (Yes when the queue is empty unless
// defaultAnswer says otherwise). Never blocks.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    void error(const QString& text) override { shown << QStringLiteral("error: ") + text; }
    bool question(const QString& text) override {
        shown << QStringLiteral("question: ") + text;
        if (answers.empty())
            return defaultAnswer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Recorded as "choose: text [first|second|...]"; answered from `choices` (the first when
    // the queue is empty).
    int choose(const QString& text, const QStringList& options) override {
        shown << QStringLiteral("choose: ") + text + QStringLiteral(" [") +
                     options.join(QLatin1Char('|')) + QLatin1Char(']');
        if (choices.empty())
            return 0;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }
    void message(const QString& text) override { shown << QStringLiteral("message: ") + text; }
    void generalError(const QString& text) override { shown << QStringLiteral("general: ") + text; }

    QStringList shown;
    std::deque<bool> answers;
    std::deque<int> choices;
    bool defaultAnswer = true;
};
