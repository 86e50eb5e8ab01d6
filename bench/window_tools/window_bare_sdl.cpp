// The yardstick for the window's CPU use: the least an SDL program can do to
// show the same frames. It opens a window of the given size, and presents
// FRAMES frames of a 640x200 streaming texture stretched over it, one at each
// VGA retrace (n / 70.086 s) from the first on, then sleeps until SECONDS
// have passed since it started and exits. Built by bench/window_cpu.sh only.
//
// Usage: window_bare_sdl WIDTH HEIGHT FRAMES SECONDS
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAMES SECONDS\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const auto start = std::chrono::steady_clock::now();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 200) : nullptr;
    if (!texture) return 1;
    std::vector<std::uint32_t> pixels(640 * 200);
    const auto retrace = std::chrono::duration<double>(1.0 / 70.086);
    for (int n = 0; n < frames; ++n) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(retrace * (n + 1)));
        for (SDL_Event event; SDL_PollEvent(&event);) {
        }
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>((i + n) * 2654435761u);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
