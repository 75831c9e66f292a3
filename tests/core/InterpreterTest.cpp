// The command interpreter: grammar, placeholders, write-back, result text, failures, and the checks
// that guard commands from outside.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Lex.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

std::string handleText(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

struct Outcome {
    ZQ_result code;
    std::string result;   // the result text (flag 1)
    std::string console;  // what the interpreter printed
};

class Interpreter : public testing::Test {
protected:
    void SetUp() override { ZQ_Soundpipe::current = nullptr; }
    void TearDown() override {
        // Whatever a case made and left is deleted before the texts that objects point into go.
        ZQ_live_delete_all();
        ZQ_Soundpipe::current = nullptr;
    }

    // Command texts stay alive and writable for the whole test, as objects point into them.
    char* keep(const std::string& text) { return texts_.emplace_back(text).data(); }

    Outcome run(int flags, const std::string& text, ZQ_Arguments& arguments, int capacity = 256) {
        char* command = keep(text);
        std::string result(capacity, '\x7F');
        testing::internal::CaptureStdout();
        const ZQ_result code = ZQ_execute(flags, command, result.data(), &capacity, arguments);
        std::fflush(stdout);
        Outcome outcome{code, {}, testing::internal::GetCapturedStdout()};
        outcome.result = result.c_str();
        if (code == ZQ_OK && (flags & ZQ_RESULT_TEXT)) {
            EXPECT_EQ(capacity, static_cast<int>(outcome.result.size()));
        }
        return outcome;
    }

    Outcome text(const std::string& command) {
        ZQ_ArgumentList none;
        return run(ZQ_RESULT_TEXT, command, none);
    }

    Outcome checked(const std::string& command, ZQ_ArgumentList arguments = {}) {
        return run(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, command, arguments);
    }

private:
    std::deque<std::string> texts_;
};

TEST_F(Interpreter, CreatesSetsAndQueriesWithWriteBack) {
    ZQ_Soundpipe* pipe = nullptr;
    int32_t began = -1;
    EXPECT_EQ(ZQ_command(keep("ZQ_Soundpipe -bl %i -b"), &pipe, 512, &began), ZQ_OK);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->blockLength, 512);
    EXPECT_EQ(began, 0);  // a new pipe is being built already
    EXPECT_EQ(ZQ_Soundpipe::current, pipe);
    EXPECT_EQ(pipe->classTable, ZQ_Soundpipe::options);
    EXPECT_STREQ(pipe->command, "ZQ_Soundpipe -bl %i -b");

    ZQ_Buffer* buffer = nullptr;
    EXPECT_EQ(ZQ_command(keep("ZQ_Buffer -t %o"), &buffer, "buf_i"), ZQ_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer->name, "buf_i");
    EXPECT_EQ(buffer->currentLength(), 512);

    int32_t ended = -1;
    EXPECT_EQ(ZQ_command(keep("ZQ_Soundpipe %o -e"), pipe, &ended), ZQ_OK);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ZQ_command(keep("%o -delete"), buffer), ZQ_OK);
    EXPECT_EQ(ZQ_command(keep("%o -delete"), pipe), ZQ_OK);
}

TEST_F(Interpreter, ArgumentsAreTakenInTheOrderMet) {
    // A set writes nothing back; a query after the end of options takes the last pointer.
    ZQ_Buffer* buffer = nullptr;
    int32_t length = 0;
    ZQ_ArgumentList arguments{&buffer, 64, &length};
    EXPECT_EQ(run(ZQ_WRITE_BACK, "ZQ_Buffer -l %i -limit 3 -l", arguments).code, ZQ_OK);
    EXPECT_EQ(arguments.used(), 3u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 64);
    EXPECT_EQ(buffer->limit, 3);

    // A trailing '%' queries without write-back; a '%' object word creates without write-back, and
    // what follows its second character is the pending option.
    ZQ_ArgumentList noPointer{buffer};
    EXPECT_EQ(run(ZQ_WRITE_BACK, "%o -l %", noPointer).code, ZQ_OK);
    EXPECT_EQ(noPointer.used(), 1u);
    ZQ_ArgumentList nothing;
    const Outcome marked = run(ZQ_WRITE_BACK | ZQ_RESULT_TEXT, "ZQ_Buffer % -limit 7", nothing);
    EXPECT_EQ(marked.code, ZQ_OK);
    EXPECT_EQ(nothing.used(), 0u);
    EXPECT_EQ(text("ZQ_Buffer " + marked.result + " -limit").result, "7");

    // "-delete" answers empty, so no pointer is taken.
    ZQ_ArgumentList deleting{buffer};
    EXPECT_EQ(run(ZQ_WRITE_BACK, "%o -delete", deleting).code, ZQ_OK);
    EXPECT_EQ(deleting.used(), 1u);
    EXPECT_EQ(ZQ_live_find(buffer), nullptr);
}

TEST_F(Interpreter, WriteBackStoresTheWidthOfTheKind) {
    struct {
        int32_t answer;
        int32_t guard;
    } slot{0, 0x5A5A5A5A};
    ZQ_Buffer* buffer = nullptr;
    ZQ_ArgumentList arguments{&buffer, &slot.answer};
    EXPECT_EQ(run(ZQ_WRITE_BACK, "ZQ_Buffer -limit", arguments).code, ZQ_OK);
    EXPECT_EQ(slot.answer, 1073741823);
    EXPECT_EQ(slot.guard, 0x5A5A5A5A);
    delete buffer;
}

TEST_F(Interpreter, ResultText) {
    const Outcome made = text("ZQ_Buffer -l 256 -l");
    EXPECT_EQ(made.code, ZQ_OK);
    ZQ_value handle;
    int position = 0;
    handle = ZQ_lex(made.result.c_str(), position);
    ASSERT_EQ(handle.kind, ZQ_KIND_OBJECT);  // the whole address reads back as a handle
    EXPECT_EQ(made.result, handleText(handle.asObject()) + " 256");

    const std::string h = handleText(handle.asObject());
    EXPECT_EQ(text("ZQ_Buffer " + h + " -t named -l -limit").result, "256 1073741823");
    EXPECT_EQ(text("ZQ_Buffer " + h + " -t").result, "named -l -limit");  // the name refers into its command
    const Outcome filter = text("ZQ_Effect_Hipass -clock 44100 -f 1000 -f -mode -i");
    EXPECT_NE(filter.result.find(" 1000 set 0x0"), std::string::npos) << filter.result;
}

// What a command answers, as text after the handle of the object it made ("H"), and how many
// write-back pointers it takes.
TEST_F(Interpreter, CommandEndingsAndPercentForms) {
    struct Case {
        const char* command;
        const char* answer;
        std::size_t pointersTaken;
    } cases[] = {
        {"ZQ_Buffer -l 256 -l", "H 256", 2},
        // A word that is neither placeholder nor option ends the command; the pending option runs
        // once as a query, without write-back.
        {"ZQ_Buffer -l %q", "H 0", 1},
        {"ZQ_Buffer %x", "H", 0},
        {"ZQ_Buffer -l 7 -l %z", "H 7", 1},
        {"ZQ_Buffer -l 7 -l %%", "H 7", 1},
        // A lone '-' at the end finds the object position filled and makes no second object.
        {"ZQ_Buffer -", "H", 1},
        {"ZQ_Buffer -l -", "H 0", 2},
        {"ZQ_Buffer -l 5 -", "H", 1},
        // '%' and the character after it are skipped; the rest is the pending option.
        {"ZQ_Buffer % -l 5 -l", "H 5", 1},
        {"ZQ_Buffer %_-limit 9 -limit", "H 9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::deque<void*> slots(4, nullptr);
        ZQ_ArgumentList pointers{&slots[0], &slots[1], &slots[2], &slots[3]};
        const Outcome o = run(ZQ_RESULT_TEXT | ZQ_WRITE_BACK, c.command, pointers);
        EXPECT_EQ(o.code, ZQ_OK);
        EXPECT_EQ(o.console, "");
        EXPECT_EQ(pointers.used(), c.pointersTaken);
        int position = 0;
        const ZQ_value handle = ZQ_lex(o.result.c_str(), position);
        ASSERT_EQ(handle.kind, ZQ_KIND_OBJECT) << o.result;
        EXPECT_EQ("H" + o.result.substr(position), c.answer);
        delete static_cast<ZQ_Buffer*>(handle.asObject());
    }
}

// Float answers read as "%f" writes them, however large.
TEST_F(Interpreter, FloatAnswersPrintAsPercentF) {
    const double values[] = {0.5, -0.0, 123.456, 1e-30, 1e24, 1e25, 1e30, -1e30, FLT_MAX, -FLT_MAX};
    for (const double value : values) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "%f", static_cast<double>(static_cast<float>(value)));
        ZQ_ArgumentList arguments{value};
        const Outcome o = run(ZQ_RESULT_TEXT, "ZQ_Wid_Knob -mn %f -mn", arguments);
        ASSERT_EQ(o.code, ZQ_OK) << value;
        EXPECT_EQ(o.result.substr(o.result.find(' ') + 1), expected) << value;
        int position = 0;
        delete static_cast<ZQ_Object*>(ZQ_lex(o.result.c_str(), position).asObject());
    }
    const Outcome typed = text("ZQ_Wid_Knob -mn 1e30 -mn");
    EXPECT_EQ(typed.result.substr(typed.result.find(' ') + 1), "1000000015047466219876688855040.000000");
}

TEST_F(Interpreter, ResultTextNeverPassesItsCapacity) {
    ZQ_ArgumentList none;
    const Outcome tight = run(ZQ_RESULT_TEXT, "ZQ_Buffer -l 5 -l -limit", none, 8);
    EXPECT_EQ(tight.code, ZQ_ERROR_COMMAND_NOT_SPACE);
    EXPECT_LT(tight.result.size(), 8u);
    EXPECT_EQ(tight.console, "");
}

TEST_F(Interpreter, Failures) {
    struct Case {
        const char* command;
        ZQ_result code;
        const char* console;
    } cases[] = {
        {"ZQ_Nope -x 1", ZQ_ERROR_COMMAND_NOT_FOUND, "spcpp: command 'ZQ_Nope -x 1' not found\n"},
        {"", ZQ_ERROR_COMMAND_NOT_FOUND, "spcpp: command '' not found\n"},
        {"ZQ_Buffer -q 5 -l", ZQ_ERROR_COMMAND_NOT_PARAM,
         "spcpp: ZQ_Buffer -q 5 -l\nspcpp: param 'q 5 -l' not found\n"},
        // A text value ends at a space; the next word is read as an option.
        {"ZQ_Buffer -t Cutoff frequency", ZQ_ERROR_COMMAND_NOT_PARAM,
         "spcpp: ZQ_Buffer -t Cutoff frequency\nspcpp: param 'requency' not found\n"},
        // An option that a derived class has is not found through the base class's name.
        {"ZQ_Effect_Copy -f 5", ZQ_ERROR_COMMAND_NOT_PARAM,
         "spcpp: ZQ_Effect_Copy -f 5\nspcpp: param 'f 5' not found\n"},
        {"ZQ_Effect -on 1", ZQ_ERROR_COMMAND_NOT_FOUND,
         "spcpp: ZQ_Effect -on 1\nspcpp: class 'ZQ_Effect' cannot be created\n"},
        {"%x -l", ZQ_ERROR_COMMAND_NOT_FOUND, "spcpp: %x -l\nspcpp: no class named to create\n"},
        {"%", ZQ_ERROR_COMMAND_NOT_FOUND, "spcpp: %\nspcpp: no class named to create\n"},
        {"ZQ_Soundpipe current", ZQ_ERROR_COMMAND_NOT_FOUND,
         "spcpp: ZQ_Soundpipe current\nspcpp: class 'ZQ_Soundpipe' made no object\n"},
        {"ZQ_Buffer 0x0 -l", ZQ_ERROR_COMMAND_NOT_FOUND,
         "spcpp: ZQ_Buffer 0x0 -l\nspcpp: object '0x0' not found\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = text(c.command);
        EXPECT_EQ(o.code, c.code) << c.command;
        EXPECT_EQ(o.console, c.console) << c.command;
    }
}

TEST_F(Interpreter, AFailingCommandKeepsWhatItMade) {
    ZQ_Buffer* buffer = nullptr;
    int32_t answer = -1;
    ZQ_ArgumentList arguments{&buffer, 32, &answer};
    const Outcome o = run(ZQ_WRITE_BACK, "ZQ_Buffer -l %i -nope -l", arguments);
    EXPECT_EQ(o.code, ZQ_ERROR_COMMAND_NOT_PARAM);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->currentLength(), 32);
    EXPECT_EQ(arguments.used(), 2u);  // no argument taken after the failing word
    EXPECT_EQ(answer, -1);
    delete buffer;
}

TEST_F(Interpreter, ValueTextIsTerminatedOnlyDuringTheCall) {
    const Outcome o = text("ZQ_Buffer -t input -l 5");
    ASSERT_EQ(o.code, ZQ_OK);
    int position = 0;
    auto* buffer = static_cast<ZQ_Buffer*>(ZQ_lex(o.result.c_str(), position).asObject());
    EXPECT_STREQ(buffer->command, "ZQ_Buffer -t input -l 5");
    EXPECT_STREQ(buffer->name, "input -l 5");  // a reference into the command, as it stands
    delete buffer;
}

TEST_F(Interpreter, ACommandWhoseValuesEndItIsOnlyRead) {
    // Reactions run the same command text on several threads at once, so a value that ends the
    // command must not be terminated in place: the text sits in a read-only page here.
    auto* buffer = new ZQ_Buffer;
    const long page = sysconf(_SC_PAGESIZE);
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* command = static_cast<char*>(memory);
    std::strcpy(command, "ZQ_Buffer %o -l %i");
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    EXPECT_EQ(ZQ_command(command, static_cast<void*>(buffer), 48), ZQ_OK);
    EXPECT_EQ(buffer->length, 48);
    munmap(memory, page);
    delete buffer;
}

TEST_F(Interpreter, ClassQualificationPicksTheTable) {
    auto* filter = new ZQ_Effect_Hipass;
    filter->classTable = ZQ_Effect_Hipass::options;
    ZQ_live_add(filter);
    EXPECT_EQ(ZQ_command(keep("ZQ_Effect %o -on %i"), filter, 0), ZQ_OK);
    EXPECT_FALSE(filter->on);
    EXPECT_EQ(ZQ_command(keep("%o -f %f"), filter, 1000.9), ZQ_OK);
    EXPECT_EQ(filter->frequency, 1000);
    // Through the root's name, "-delete" destroys through the virtual destructor.
    EXPECT_EQ(ZQ_command(keep("ZQ_Object %o -delete"), filter), ZQ_OK);
    EXPECT_EQ(ZQ_live_find(filter), nullptr);
}

TEST_F(Interpreter, CheckedCommandsRefuseHandlesThatNameNothing) {
    const Outcome made = text("ZQ_Buffer -l 8");
    const std::string buffer = made.result;
    const std::string filter = text("ZQ_Effect_Hipass").result;

    struct Case {
        std::string command;
        ZQ_result code;
        std::string reason;
    } cases[] = {
        {"ZQ_Buffer 0x1234 -l", ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x1234' not found"},
        {"ZQ_Buffer 5 -l", ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x5' not found"},
        {"ZQ_Buffer " + filter + " -l", ZQ_ERROR_COMMAND_NOT_FOUND,
         "object '" + filter + "' is not a ZQ_Buffer"},
        {"ZQ_Effect_Hipass " + filter + " -i " + filter, ZQ_ERROR_COMMAND_NOT_FOUND,
         "object '" + filter + "' is not a ZQ_Buffer"},
        {"ZQ_Effect_Hipass " + filter + " -o 0x99", ZQ_ERROR_COMMAND_NOT_FOUND, "object '0x99' not found"},
        {"ZQ_Effect_Hipass " + filter + " -i 12", ZQ_ERROR_COMMAND_NOT_PARAM, "param 'i' takes an object"},
        {"ZQ_Buffer " + buffer + " -t " + buffer, ZQ_ERROR_COMMAND_NOT_PARAM, "param 't' takes a text"},
        {"%o -l", ZQ_ERROR_PARAM_REQUIRED, "no argument left for '%o'"},
        {"ZQ_Buffer -l %i", ZQ_ERROR_PARAM_REQUIRED, "no argument left for '%i'"},
        // A word in an option's place must be an option, not lose its first character.
        {"ZQ_Buffer -t Cutoff frequency", ZQ_ERROR_COMMAND_NOT_PARAM,
         "'frequency' is not an option: options begin with '-'"},
        {"ZQ_Buffer -l 5 l", ZQ_ERROR_COMMAND_NOT_PARAM, "'l' is not an option: options begin with '-'"},
        {"ZQ_Buffer %-l 5", ZQ_ERROR_COMMAND_NOT_PARAM, "'l' is not an option: options begin with '-'"},
    };
    for (const Case& c : cases) {
        const Outcome o = checked(c.command);
        EXPECT_EQ(o.code, c.code) << c.command;
        EXPECT_EQ(o.console, "spcpp: " + c.command + "\nspcpp: " + c.reason + "\n") << c.command;
    }

    // Live handles of the right class pass, a null reference clears, and a deleted one is refused.
    EXPECT_EQ(checked("ZQ_Effect_Hipass " + filter + " -i " + buffer + " -o 0x0 -i").result, buffer);
    EXPECT_EQ(checked("ZQ_Buffer " + buffer + " -delete").code, ZQ_OK);
    const Outcome gone = checked("ZQ_Buffer " + buffer + " -l");
    EXPECT_EQ(gone.code, ZQ_ERROR_COMMAND_NOT_FOUND);
    EXPECT_EQ(gone.console, "spcpp: ZQ_Buffer " + buffer + " -l\nspcpp: object '" + buffer + "' not found\n");
    // Deleted earlier in the same command.
    const std::string other = text("ZQ_Buffer").result;
    EXPECT_EQ(checked("ZQ_Buffer " + other + " -delete -l").code, ZQ_ERROR_COMMAND_NOT_FOUND);
    EXPECT_EQ(checked("ZQ_Effect " + filter + " -delete").code, ZQ_OK);
}

TEST_F(Interpreter, CheckedCommandsGiveKeptTextsTheirOwnCopy) {
    // A text from outside ends where its word ends and outlives the line it came on.
    std::string line = "ZQ_Buffer -t abc -l 5 -t";
    const Outcome o = checked(line);
    ASSERT_EQ(o.code, ZQ_OK) << o.console;
    EXPECT_EQ(o.result.substr(o.result.find(' ') + 1), "abc");
    int position = 0;
    auto* buffer = static_cast<ZQ_Buffer*>(ZQ_lex(o.result.c_str(), position).asObject());
    const Outcome renamed = checked("ZQ_Buffer " + handleText(buffer) + " -t second -t");
    EXPECT_EQ(renamed.result, "second");
    EXPECT_STREQ(buffer->name, "second");
    EXPECT_EQ(checked("ZQ_Buffer " + handleText(buffer) + " -delete").code, ZQ_OK);
}

TEST_F(Interpreter, PlaceholderArgumentsMustHaveTheirType) {
    ZQ_ArgumentList wrong{1.5};
    const Outcome o = checked("ZQ_Buffer -l %i", wrong);
    EXPECT_EQ(o.code, ZQ_ERROR_PARAM_REQUIRED);
    ZQ_ArgumentList right{16};
    const Outcome ok = checked("ZQ_Buffer -l %i -l", right);
    EXPECT_EQ(ok.code, ZQ_OK);
    EXPECT_NE(ok.result.find(" 16"), std::string::npos);
}

TEST_F(Interpreter, SurvivesMalformedText) {
    // None of these may crash; each answers with some code and leaves the interpreter usable.
    const char* inputs[] = {"  ",
                            " ZQ_Buffer",
                            "ZQ_Buffer  -l",
                            "ZQ_Buffer -l  5",
                            "ZQ_Buffer -",
                            "ZQ_Buffer - 5",
                            "ZQ_Buffer -l %",
                            "ZQ_Buffer %",
                            "ZQ_Buffer -l %ix",
                            "ZQ_Buffer -l %%",
                            "%%",
                            "ZQ_Buffer -l 5 -",
                            "ZQ_Buffer \xFF\xFE -l",
                            "ZQ_Buffer -\x80",
                            "ZQ_Buffer -l -l -l 1e99",
                            "ZQ_Buffer -l 99999999999 -l",
                            "ZQ_Buffer -l -7 -l",
                            "ZQ_Buffer -l 2147483647 -l"};
    for (const char* input : inputs) {
        const Outcome o = checked(input);
        SCOPED_TRACE(input);
        EXPECT_NE(o.code, nullptr);
    }
    // A length below -1 is refused and leaves the buffer as made.
    const std::string refused = checked("ZQ_Buffer -l -7 -l").result;
    EXPECT_EQ(refused.substr(refused.find(' ')), " 0");
}

}  // namespace
