// Environment variables that a test changes, put back as they were (set or unset) when it ends.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq_test {

// Records the named variables on construction and restores them on destruction or when another
// object is assigned over it. An unset variable is kept as an empty optional, distinct from one
// set to "".
class SavedEnvironment {
public:
    SavedEnvironment() = default;
    explicit SavedEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;
    // The moved-from vector is left empty, so the source's destructor restores nothing.
    SavedEnvironment(SavedEnvironment&&) = default;
    // Its own variables are restored first; a defaulted assignment would discard their saved
    // values.
    SavedEnvironment& operator=(SavedEnvironment&& other) {
        restore();
        saved_ = std::move(other.saved_);
        other.saved_.clear();
        return *this;
    }
    ~SavedEnvironment() { restore(); }

private:
    void restore() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        saved_.clear();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zq_test
