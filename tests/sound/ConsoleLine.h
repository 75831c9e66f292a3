// Runs one command as the console does (handles checked, answers as text) and keeps what it printed,
// for the tests of options that refuse values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "ZQ/Core/Interpreter.h"

struct ConsoleAnswer {
    ZQ_result code;
    std::string answer;   // the answers, as the console prints them
    std::string printed;  // the interpreter's and the options' own lines
};

// `text` is the command's own, which the interpreter may change and the objects it makes may keep.
inline ConsoleAnswer consoleLineOn(char* text) {
    char result[512];
    int capacity = sizeof result;
    ZQ_ArgumentList none;
    testing::internal::CaptureStdout();
    const ZQ_result code = ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, text, result, &capacity, none);
    std::string printed = testing::internal::GetCapturedStdout();
    return {code, code == ZQ_OK ? std::string(result, capacity) : std::string(), printed};
}

inline ConsoleAnswer consoleLine(std::string text) { return consoleLineOn(text.data()); }

// The handle of an object as the console writes it.
inline std::string handleOf(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(object)));
    return text;
}

// A fixture with a console beside it: each command's text lives as long as the test, since objects
// it makes keep pointers into it, and the last answer is kept for the checks that follow.
template <class Base>
class WithConsole : public Base {
protected:
    // A command as the console runs it, checked for `expected`; the console's lines are returned.
    std::string console(const std::string& text, ZQ_result expected = ZQ_OK) {
        texts_.push_back(text);
        ConsoleAnswer line = consoleLineOn(texts_.back().data());
        EXPECT_EQ(expected, line.code) << text;
        answer = std::move(line.answer);
        return line.printed;
    }
    static std::string handle(const void* object) { return handleOf(object); }

    std::deque<std::string> texts_;
    std::string answer;
};
