#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// The one error type of the program: a failure that a procedure passes on to its
// caller carries a number, a description and the place it came from; callers
// tell failures apart by the number.
class Error : public std::exception {
public:
    Error(long number, QString description, QString source = {});

    long Number() const { return m_number; }
    const QString& Description() const { return m_description; }
    const QString& Source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// Error numbers callers test for.
namespace errors {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long ObjectNotSet = 91;
constexpr long InvalidUseOfNull = 94;
constexpr long KeyNotUnique = 457;
constexpr long DialogCancelled = 32755;
constexpr long Automation = 440;
} // namespace errors

// Describes any exception as the program's error reports show it.
QString DescribeError(const std::exception& e);

} // namespace korvel
