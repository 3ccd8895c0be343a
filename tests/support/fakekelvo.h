#pragma once

#include "base/sdkbinding.h"
#include "kelvo.h"

#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// An in-process camera library for the camera's own tests. Its binding logs every
// entry call as the simulated library traces it (platform/sdk/kelvotrace.h: name,
// arguments, result) and answers as `behaviour` says: the fake's own entries lend
// frames by ticket (each with its own buffers, freed when given back) and call the
// event callback from a thread of their own; an entry with no behaviour answers
// E_NOTIMPL. Tests replace or add behaviours. Installs its binding while it lives.
class FakeKelvo
{
public:
    FakeKelvo();
    ~FakeKelvo();

    static FakeKelvo *current;

    // Device and model.
    SdkModelRecord model{};
    SdkDeviceRecord device{};

    // Behaviour.
    int width = 7;
    int height = 5;
    bool wide = false;      // frames carry a 16-bit picture; option 6 reads 1
    uint8_t formatCode = 2; // 12 bits
    bool openFails = false;
    SdkResult startStatus = 0;
    bool pullFails = false;
    SdkResult snapStatus = 0;
    SdkResult triggerStatus = 0;
    int resolutionRatioA = 1, resolutionRatioB = 1;
    int eSize = 0;
    SdkResult binningStatus = 0;
    SdkResult binningCount = E_NOTIMPL; // binning values the device reports
    SdkResult formatCount = 2;          // pixel-format count query: 2 is bit-depth mode
    // Options the device supports, with their values (written ones are kept); the
    // others answer as the fake's defaults say.
    std::map<unsigned, int> options;

    // What happened.
    QStringList calls;
    std::map<uint32_t, std::vector<uint8_t>> lent8;
    std::map<uint32_t, std::vector<uint16_t>> lent16;
    int unknownReturns = 0; // tickets given back that were not lent
    int lentTotal = 0;
    int returnedTotal = 0;
    bool streaming = false;
    int triggers = 0;

    // Calls the event callback from another thread (as the library does).
    void fire(unsigned event);
    int outstanding() const { return int(lent8.size()); }
    // Index of the first logged call starting with text, -1 when none.
    int indexOf(const QString &text) const;

    // The handle every open gives (the simulated library's first handle).
    static KelvoHandle handle() { return reinterpret_cast<KelvoHandle>(0x10); }

    SdkBinding behaviour;
    SdkBinding binding;
    SdkEventCallback callback = nullptr;
    void *context = nullptr;
    KelvoFrameSize size{};
    uint32_t nextTicket = 1;
    uint32_t frameNumber = 0;
    std::mutex lock;
    SdkBinding *savedBinding = nullptr;
};
