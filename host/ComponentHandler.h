#pragma once

// IComponentHandler that records what the edit controller tells the host.
// Calls may come from any thread; the record is guarded by a mutex and read
// through copies. Reference counting follows HostObject: the owner owns,
// release() never deletes, so keep it alive until the controller has been
// terminated.

#include <mutex>
#include <vector>

#include "host/HostObject.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace zelvar::host {

class ComponentHandler final : public HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    struct Call
    {
        enum class Kind { BeginEdit, PerformEdit, EndEdit, RestartComponent };
        Kind kind;
        Steinberg::Vst::ParamID id;       // edits only
        Steinberg::Vst::ParamValue value; // performEdit only
        Steinberg::int32 flags;           // restartComponent only
    };
    struct Edit
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    // Every call in arrival order, and the same record split by kind.
    std::vector<Call> calls() const;
    std::vector<Steinberg::Vst::ParamID> beginEdits() const;
    std::vector<Edit> performEdits() const;
    std::vector<Steinberg::Vst::ParamID> endEdits() const;
    std::vector<Steinberg::int32> restarts() const;
    void clear();

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

private:
    void record(const Call& call);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

} // namespace zelvar::host
