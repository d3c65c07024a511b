#pragma once

#include <QString>
#include <vector>

namespace korvel::xml {

// One error that libxml2 reported.
struct CollectedError {
    int code = 0;
    int level = 0;
    int line = 0;
    int column = 0;
    QString message;
};

// While one exists, libxml2's reports of this thread go to it instead of being
// dropped. Scopes nest; the innermost one collects.
class ErrorCollector {
public:
    ErrorCollector();
    ~ErrorCollector();
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    const std::vector<CollectedError>& errors() const { return m_errors; }
    void add(CollectedError error) { m_errors.push_back(std::move(error)); }

    static ErrorCollector* current();

private:
    ErrorCollector* m_previous;
    std::vector<CollectedError> m_errors;
};

} // namespace korvel::xml
