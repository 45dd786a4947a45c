// Helpers of the value tests: a dependent that records the changes it hears
// (with the value read at delivery), a target that records user edits and
// edit messages, and the delivery of the deferred changes.
#pragma once

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "gui/values/uvalue.h"
#include "support/deferredchanges.h"

namespace KestrovanTest {

using namespace Kestrovan;

// Watches one value; records "message:value" for each change heard.
class ValueWatcher : public CmObject {
public:
    explicit ValueWatcher(UValue* watched) : watched(watched) { watched->attachDependent(this); }
    ~ValueWatcher() override {
        if (watched)
            watched->detachDependent(this);
    }
    void objectUpdated(CmObject* changed, int32 message) override {
        if (changed != watched)
            return;
        heard.push_back(std::to_string(message) + ":" +
                        (message == UValue::kDestroyed ? std::string("-")
                                                       : std::to_string(watched->getValue())));
        if (message == UValue::kDestroyed)
            watched = nullptr;
    }
    UValue* watched;
    std::vector<std::string> heard;
};

// Records the edits and the edit messages it is told of.
class RecordingTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32 message) override {
        UValue* value = changed && changed->isOfClass(UValue::kClassName, true)
                            ? static_cast<UValue*>(changed)
                            : nullptr;
        calls.push_back("edit " + std::to_string(message) + " tag " +
                        std::to_string(value ? value->getTag() : -999) + " value " +
                        std::to_string(value ? value->getValue() : -999));
        lastChanged = changed;
    }
    int32 handleMessage(FMessage& message) override {
        calls.push_back(message.getID());
        return 1;
    }
    int32 edits() const {
        int32 count = 0;
        for (const std::string& call : calls) count += call.rfind("edit", 0) == 0 ? 1 : 0;
        return count;
    }
    std::vector<std::string> calls;
    CmObject* lastChanged = nullptr;
};

// Releases an object at the end of a scope.
template <class T>
struct Owned {
    explicit Owned(T* object) : object(object) {}
    ~Owned() {
        if (object)
            object->dropReference();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
    T* release() {
        T* kept = object;
        object = nullptr;
        return kept;
    }
    T* object;
};

// The text in ASCII ("?" for anything else).
inline std::string asciiOf(const ConstString& text) {
    std::string out;
    for (int32 i = 0; i < text.length(); i++) {
        char16 c = text.charAt16(i);
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

inline std::string textOf(UValue& value) {
    String text;
    value.toString(text);
    return asciiOf(text);
}

}  // namespace KestrovanTest
