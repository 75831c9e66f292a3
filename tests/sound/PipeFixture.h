// Shared by the sound tests: builds pipes, buffers and effects through real commands, runs blocks and
// reads planes back. Everything a test makes is deleted at the end, and no pipe is left being built.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"

using Samples = std::vector<int32_t>;

class PipeFixture : public ::testing::Test {
protected:
    void SetUp() override { ZQ_Soundpipe::current = nullptr; }

    void TearDown() override {
        // Newest first, so members go before the pipe they were made in.
        for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) delete *it;
        owned_.clear();
        ZQ_Soundpipe::current = nullptr;
    }

    // Runs `command` as the application does: on a writable copy of the text that lives as long as
    // the test (objects keep a pointer to the text that made them), arguments in the order of use.
    template <class... A>
    ZQ_result run(const char* command, A... arguments) {
        const std::size_t n = std::strlen(command) + 1;
        texts_.push_back(std::make_unique<char[]>(n));
        std::memcpy(texts_.back().get(), command, n);
        return ZQ_command(texts_.back().get(), pass(arguments)...);
    }

    // Runs a creating command (the handle is the first write-back) and keeps the object for deletion.
    template <class T, class... A>
    T* make(const char* command, A... arguments) {
        T* made = nullptr;
        EXPECT_EQ(ZQ_OK, run(command, &made, arguments...)) << command;
        EXPECT_NE(nullptr, made) << command;
        if (made) own(made);
        return made;
    }

    ZQ_Soundpipe* makePipe(int32_t blockLength) {
        return make<ZQ_Soundpipe>("ZQ_Soundpipe -bl %i", blockLength);
    }
    ZQ_Buffer* makeBuffer() { return make<ZQ_Buffer>("ZQ_Buffer"); }
    ZQ_Buffer* makeBuffer(int32_t length) { return make<ZQ_Buffer>("ZQ_Buffer -l %i", length); }

    // Runs a command that ends with a query and answers what was written back.
    template <class... A>
    int32_t askInt(const char* command, A... arguments) {
        int32_t answer = -12345;
        EXPECT_EQ(ZQ_OK, run(command, arguments..., &answer)) << command;
        return answer;
    }
    template <class... A>
    const char* askText(const char* command, A... arguments) {
        const char* answer = nullptr;
        EXPECT_EQ(ZQ_OK, run(command, arguments..., &answer)) << command;
        return answer;
    }
    template <class... A>
    void* askObject(const char* command, A... arguments) {
        void* answer = reinterpret_cast<void*>(std::uintptr_t{1});
        EXPECT_EQ(ZQ_OK, run(command, arguments..., &answer)) << command;
        return answer;
    }

    // For objects made in code rather than by command.
    void own(ZQ_Object* object) { owned_.push_back(object); }

    // Deletes by command; the fixture forgets the object. Objects made in code have no class of
    // their own to address, so they are deleted through a class named in the command.
    void destroy(ZQ_Object* object, const char* command = "%o -delete") {
        owned_.erase(std::remove(owned_.begin(), owned_.end(), object), owned_.end());
        EXPECT_EQ(ZQ_OK, run(command, object));
    }

    static void fill(int32_t* plane, const Samples& values) {
        std::copy(values.begin(), values.end(), plane);
    }
    static Samples read(const int32_t* plane, std::size_t n) { return Samples(plane, plane + n); }
    static Samples primaryOf(const ZQ_Buffer* buffer) {
        return read(buffer->primary, static_cast<std::size_t>(buffer->currentLength()));
    }
    static Samples secondaryOf(const ZQ_Buffer* buffer) {
        return read(buffer->secondary, static_cast<std::size_t>(buffer->currentLength()));
    }

private:
    // What a variadic call passes: pointers as plain object pointers, numbers as they are.
    template <class T>
    static auto pass(T value) {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<const void*>(value);
        else if constexpr (std::is_null_pointer_v<T>)
            return static_cast<const void*>(nullptr);
        else
            return value;
    }

    std::vector<std::unique_ptr<char[]>> texts_;
    std::vector<ZQ_Object*> owned_;
};
