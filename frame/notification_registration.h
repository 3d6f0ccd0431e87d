#pragma once
// One host notification registration, held for the life of its owner (usually the module):
// registered when made, unregistered when destroyed.

#include <notify.h>

class NotificationRegistration {
public:
    NotificationRegistration(NOTIFYPROC proc, int code, void* param = nullptr)
        : proc(proc), code(code), param(param) {
        RegisterNotification(proc, param, code);
    }
    ~NotificationRegistration() { UnRegisterNotification(proc, param, code); }
    NotificationRegistration(const NotificationRegistration&) = delete;
    NotificationRegistration& operator=(const NotificationRegistration&) = delete;

private:
    NOTIFYPROC proc;
    int code;
    void* param;
};
