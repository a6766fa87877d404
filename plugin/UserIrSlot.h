// The player's own cabinet impulse on the shell's side: the file as it was
// loaded (kept for the state, and to prepare again at another rate), what
// the effect streams it with, and its way to the audio thread.
//
// Loading reads the file (userir/), resamples it to the stream's rate,
// matches its level to the effect's own cabinets and has the effect build
// its engines, all on the calling thread. The result waits in a mailbox
// the audio thread empties at the start of a block; the effect crossfades
// to it. What the effect lets go comes back through a second mailbox and
// is freed here, on the next call from any thread but the audio thread.
// Neither mailbox locks or allocates on the audio thread. While no audio
// runs, everything is handed over at once on the calling thread.
//
// A failed load changes nothing: the last good impulse keeps playing.
#pragma once

#include "framework/UserImpulse.h"
#include "userir/ImpulseFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPlugIn;

namespace Sock2VST3 {

class CUserIrSlot
{
public:
    CUserIrSlot() = default;
    ~CUserIrSlot();
    CUserIrSlot(const CUserIrSlot&) = delete;
    CUserIrSlot& operator=(const CUserIrSlot&) = delete;

    // The effect, when it takes impulses (set before any other call), and
    // whether audio runs (the shell's active state).
    void attach(CPlugIn* effect);
    void setAudioRunning(bool running);

    // ---- any thread but the audio thread ----
    bool loadFile(const std::string& path, std::string& error);
    bool loadMemory(const void* data, size_t size, const std::string& name, std::string& error);
    // An impulse as a state stores it, already checked.
    bool loadOriginal(const zelvar::userir::ImpulseFile& original, std::string& error);
    void clear();
    // The stream's rate: prepares the impulse again when it changed, and
    // hands it over at once (no audio runs while the rate changes).
    void prepare(double sampleRate);

    bool loaded() const { return m_loaded.load(std::memory_order_acquire); }
    // Counts every change of the loaded impulse (a load, a clear), whoever
    // made it, so that a panel knows when to look again.
    uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }
    // The loaded file's name ("" when none), the notes of its loading, and
    // the error of the last load that failed ("" after one that worked).
    std::string name() const;
    // Where the loaded file was read from ("" when unknown).
    std::string path() const;
    std::vector<std::string> notes() const;
    std::string lastError() const;
    // The file as loaded, for the state; null when none is loaded.
    std::shared_ptr<const zelvar::userir::ImpulseFile> original() const;

    // ---- the audio thread, at the start of a block ----
    void exchange();

private:
    bool install(std::shared_ptr<const zelvar::userir::ImpulseFile> original, std::string& error);
    // Prepared at `sampleRate` and built by the effect; null with the error.
    CUserImpulse* build(const zelvar::userir::ImpulseFile& original, double sampleRate,
                        std::vector<std::string>& notes, std::string& error);
    void post(CUserImpulse* impulse);
    // Everything in the mailboxes to and from the effect, at once: only
    // while no audio runs.
    void settleNow();
    void freeRetired();
    double referencePower(double sampleRate);

    CPlugIn* m_effect = nullptr;
    std::atomic<bool> m_audioRunning{false};
    std::atomic<bool> m_loaded{false};
    std::atomic<uint64_t> m_generation{0};

    // Non-audio threads.
    mutable std::mutex m_mutex;
    std::shared_ptr<const zelvar::userir::ImpulseFile> m_original;
    std::vector<std::string> m_notes;
    std::string m_error;
    double m_sampleRate = 48000.0;
    double m_referenceRate = 0.0;
    double m_reference = 0.0;

    // The mailboxes. The audio thread claims what is offered before it
    // hands it to the effect, so a newer offer never frees one the effect
    // has taken.
    std::atomic<CUserImpulse*> m_incoming{nullptr};
    std::atomic<CUserImpulse*> m_retired{nullptr};
    CUserImpulse* m_claimed = nullptr; // audio thread
};

} // namespace Sock2VST3
