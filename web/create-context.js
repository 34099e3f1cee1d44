// SDL 2.26's browser framebuffer asks Module.createContext for the canvas's 2D
// context. Emscripten 3.1 (Debian 12 and 13) defines it; later releases (Debian
// testing's 6) no longer do, and the game would draw nothing.
if (!Module["createContext"]) {
  Module["createContext"] = function (canvas, useWebGL, setInModule) {
    var context = canvas.getContext(useWebGL ? "webgl" : "2d");
    if (setInModule) {
      Module.ctx = context;
    }
    return context;
  };
}
