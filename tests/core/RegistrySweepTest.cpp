// A walk over the class registry as a hostile console would make it: every class that commands can
// create is made, every option of it and of its ancestors is given odd values and queried, a buffer
// it may refer to is deleted under it, and it is deleted. A class added to the registry joins the walk
// without a line here. Meant to run under the sanitizers as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Lex.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

struct Answer {
    ZQ_result code;
    std::string text;
};

class RegistrySweep : public testing::Test {
protected:
    void SetUp() override { ZQ_Soundpipe::current = nullptr; }
    void TearDown() override { ZQ_Soundpipe::current = nullptr; }

    // A command as the console runs it: checked, with the result as text. The text lives as long as
    // the test, as the console keeps its lines.
    Answer command(const std::string& text, ZQ_ArgumentList arguments = {}) {
        char* kept = texts_.emplace_back(text).data();
        char result[4096];
        int capacity = sizeof result;
        testing::internal::CaptureStdout();
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, kept, result, &capacity, arguments);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(code, nullptr) << text;
        return {code, code == ZQ_OK ? std::string(result, capacity) : std::string()};
    }

    // The handle that a creating command answers first, or an empty text.
    std::string make(const std::string& text) {
        const Answer made = command(text);
        return made.text.substr(0, made.text.find(' '));
    }

    std::deque<std::string> texts_;
};

// Each class table from `table` up to the root, with the name that addresses its own options: its own
// registered name, or for a base that is not registered the name of the class below it.
std::vector<std::pair<const char*, const ZQ_Option*>> lineage(const ZQ_Option* table) {
    std::vector<std::pair<const char*, const ZQ_Option*>> tables;
    const char* name = ZQ_class_name(table);
    while (table) {
        if (const char* registered = ZQ_class_name(table)) name = registered;
        tables.emplace_back(name, table);
        const ZQ_Option* row = table + 1;
        while (row->name) ++row;
        table = row->parent;
    }
    return tables;
}

// The options that a table itself defines, "delete" left for the end.
std::vector<std::string> ownOptions(const ZQ_Option* table) {
    std::vector<std::string> names;
    for (const ZQ_Option* row = table + 1; row->name; ++row)
        if (row->handler && std::string(row->name) != "delete") names.emplace_back(row->name);
    return names;
}

TEST_F(RegistrySweep, EveryClassTakesOddValuesAndIsDeleted) {
    // A handle that named a buffer once.
    const std::string dead = make("ZQ_Buffer");
    ASSERT_EQ(command("ZQ_Buffer " + dead + " -delete").code, ZQ_OK);

    int created = 0;
    for (const ZQ_Class* entry = __ZQ; entry->name; ++entry) {
        if (!entry->table[0].creator) continue;
        const std::string className = entry->name;
        SCOPED_TRACE(className);

        // A pipe being built, with buffers that follow it, so that effects join it and can be run.
        const std::string pipeText = make("ZQ_Soundpipe -bl 16");
        ASSERT_FALSE(pipeText.empty());
        int position = 0;
        auto* pipe = static_cast<ZQ_Soundpipe*>(ZQ_lex(pipeText.c_str(), position).asObject());
        const std::string kept = make("ZQ_Buffer");
        const std::string doomed = make("ZQ_Buffer");

        const std::string self = make(className);
        ASSERT_FALSE(self.empty()) << "no object made";
        ++created;

        const std::vector<std::string> words = {
            "0",   "-1", "1", "2147483648", "-2147483648", "4294967295", "1e30",   "-1e30", "nan",
            "0.5", "-",  "x", dead,         kept,          doomed,       pipeText, self};
        struct Placed {
            const char* placeholder;
            ZQ_ArgumentList::Argument argument;
        };
        const Placed placed[] = {{"%f", NAN},       {"%f", INFINITY},  {"%f", -INFINITY}, {"%f", 1e30},
                                 {"%i", INT32_MIN}, {"%i", INT32_MAX}, {"%o", nullptr},   {"%s", ""}};

        const auto tables = lineage(entry->table);
        auto everyOption = [&](auto&& visit) {
            for (const auto& [tableName, table] : tables)
                for (const std::string& option : ownOptions(table)) visit(std::string(tableName), option);
        };
        auto queryAll = [&] {
            std::string answers;
            everyOption([&](const std::string& tableName, const std::string& option) {
                answers += command(tableName + " " + self + " -" + option).text + "\n";
            });
            return answers;
        };

        everyOption([&](const std::string& tableName, const std::string& option) {
            SCOPED_TRACE(tableName + " -" + option);
            const std::string head = tableName + " " + self + " -" + option;
            for (const std::string& word : words) {
                command(head + " " + word + " -" + option);
                pipe->process();
            }
            for (const Placed& p : placed) {
                command(head + " " + p.placeholder + " -" + option, {p.argument});
                pipe->process();
            }
            command(head + " ");  // an empty word
            pipe->process();
            command(head);
            // Last, the buffer that is deleted below, so that options which keep a buffer hold it then.
            command(head + " " + doomed);
        });
        queryAll();

        // A buffer deleted under the object: the pipe runs on and no option answers its handle.
        ASSERT_EQ(command("ZQ_Buffer " + doomed + " -delete").code, ZQ_OK);
        pipe->process();
        EXPECT_EQ(queryAll().find(doomed), std::string::npos);

        EXPECT_EQ(command(className + " " + self + " -delete").code, ZQ_OK);
        pipe->process();
        EXPECT_EQ(command("ZQ_Object " + self + " -delete").code, ZQ_ERROR_COMMAND_NOT_FOUND);
        EXPECT_EQ(command("ZQ_Buffer " + kept + " -delete").code, ZQ_OK);
        EXPECT_EQ(command("ZQ_Soundpipe " + pipeText + " -delete").code, ZQ_OK);
    }
    EXPECT_GT(created, 0);
}

}  // namespace
