#pragma once
// Message boxes answered with OK while it lives, their texts kept in order.
#include <string>
#include <vector>

#include "platform/dialogs/MessageBox.h"

class MessageLog {
public:
    MessageLog() {
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            texts.push_back(text.str());
            return IDOK;
        });
    }
    ~MessageLog() { platform::SetMessageBoxHook(nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::string> texts;
};
