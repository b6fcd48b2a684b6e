// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Errors that end a user action and reach the general error box with their own text.

#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A text that should have been a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A list read at an index it does not have (a drop-down list without a selection).
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that could not be written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};
