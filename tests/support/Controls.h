#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

// A control found by its object name under `root`, as a script driving the real window finds
// it. A name that is missing, or that names a control of another type, fails the test and ends
// it (the runner reports the exception); nothing goes on with a null control.
template <typename T> T* control(const QObject& root, const char* name) {
    if (T* found = root.findChild<T*>(QString::fromLatin1(name)))
        return found;
    const std::string what = std::string("no ") + T::staticMetaObject.className() + " named \"" +
                             name + "\" under " + root.objectName().toStdString();
    ADD_FAILURE() << what;
    throw std::logic_error(what);
}
