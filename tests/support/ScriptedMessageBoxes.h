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
    void message(const QString& text) override { shown << QStringLiteral("message: ") + text; }
    void generalError(const QString& text) override { shown << QStringLiteral("general: ") + text; }

    QStringList shown;
    std::deque<bool> answers;
    bool defaultAnswer = true;
};
