#include "renderer_presenter.hpp"

#include "fatal_error.hpp"

#include <algorithm>

// Accelerated, as SDL's own presenting of a window's surface asks: SDL's
// software renderer would draw on the very window surface that is missing.
// No wait for the display's refresh in the present: the frame pacer waits.
RendererPresenter::RendererPresenter(SDL_Window* window, const std::string& what)
    : renderer_(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
    if (!renderer_) {
        fail_sdl(what);
    }
}

Size RendererPresenter::pixel_size() const {
    Size size;
    if (SDL_GetRendererOutputSize(renderer_.get(), &size.width, &size.height) != 0) {
        SDL_GetWindowSizeInPixels(SDL_RenderGetWindow(renderer_.get()), &size.width,
                                  &size.height);
    }
    return size;
}

SDL_Surface* RendererPresenter::picture() {
    // A window of no area still gets a picture: one pixel, never shown.
    const Size now = pixel_size();
    const Size size{std::max(1, now.width), std::max(1, now.height)};
    if (picture_ && picture_->w == size.width && picture_->h == size.height) {
        return picture_.get();
    }
    return make_picture(size) ? picture_.get() : nullptr;
}

// The new picture is made before the old one is freed, so that it never
// comes at the address of the old.
bool RendererPresenter::make_picture(Size size) {
    SdlPtr<SDL_Surface, SDL_FreeSurface> picture(
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, PIXEL_FORMAT));
    texture_.reset();
    SdlPtr<SDL_Texture, SDL_DestroyTexture> texture(SDL_CreateTexture(
        renderer_.get(), PIXEL_FORMAT, SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
    if (!picture || !texture) {
        picture_.reset();
        return false;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    picture_ = std::move(picture);
    texture_ = std::move(texture);
    return true;
}

// Every show presents, even a picture unchanged since the last: a Wayland
// window takes a new size or state that its compositor asks of it only with
// its next buffer. The whole texture is copied each time: what the renderer
// drew before is gone from the buffer a present hands on.
int RendererPresenter::show(const SDL_Rect& changed) {
    if (changed.w > 0 && changed.h > 0) {
        const auto* pixels = static_cast<const Uint8*>(picture_->pixels) +
                             changed.y * picture_->pitch +
                             changed.x * picture_->format->BytesPerPixel;
        if (SDL_UpdateTexture(texture_.get(), &changed, pixels, picture_->pitch) != 0) {
            return -1;
        }
    }
    if (SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) != 0) {
        return -1;
    }
    SDL_RenderPresent(renderer_.get());
    return 0;
}
