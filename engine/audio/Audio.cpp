/*
 * Holds the process-wide backend in a function-local static that starts as the null backend, so
 * backend() works before anything is installed.
 */
#include "engine/audio/AudioBackend.h"

namespace engine::audio {
namespace {

std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> backend = createNullAudioBackend();
    return backend;
}

}  // namespace

std::unique_ptr<AudioBackend> createAudioBackend(bool headless) {
    if (!headless)
        if (auto sdl = createSdlAudioBackend()) return sdl;
    return createNullAudioBackend();
}

AudioBackend& backend() {
    return *current();
}

std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend) {
    auto previous = std::move(current());
    // nullptr installs a null backend, which keeps the dereference in backend() valid.
    current() = backend ? std::move(backend) : createNullAudioBackend();
    return previous;
}

}  // namespace engine::audio
