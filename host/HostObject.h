#pragma once

// Reference counting for the objects the host hands to a plug-in.
//
// Ownership scheme (the same for every host-side COM object in this library:
// ComponentHandler, ParameterChanges, ParamValueQueue, EventList):
//
//   The C++ owner owns the object. It lives on the stack, as a member or in a
//   unique_ptr, exactly like any other C++ object. addRef()/release() keep an
//   atomic count that starts at 1 (the owner's reference) but release() never
//   deletes: a plug-in that releases once too often cannot free memory it does
//   not own. The owner must keep the object alive for as long as the plug-in
//   may use it (for example: a component handler until the controller is
//   terminated, the process-time lists for the duration of a process call).
//
// refCount() lets tests see whether a plug-in balanced its addRef/release
// calls: after the plug-in let go of everything, it is back at 1.

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace zelvar::host {

template <class Interface>
class HostObject : public Interface
{
public:
    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    virtual ~HostObject() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(queried, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual(queried, Interface::iid))
        {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount_; }
    Steinberg::uint32 PLUGIN_API release() override { return --refCount_; }

    // 1 while only the owner holds the object.
    Steinberg::uint32 refCount() const { return refCount_.load(); }

private:
    std::atomic<Steinberg::uint32> refCount_{1};
};

} // namespace zelvar::host
