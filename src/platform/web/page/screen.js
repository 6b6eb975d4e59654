// The game's screen on the page: the framebuffer of palette indices painted
// into a 640 x 480 picture, shown on the canvas at the size the layout
// gives it.

import {kScreenHeight, kScreenWidth} from './layout.js';

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    // The picture itself, one pixel per screen pixel; the canvas shows it.
    this.picture = document.createElement('canvas');
    this.picture.width = kScreenWidth;
    this.picture.height = kScreenHeight;
    this.pictureContext = this.picture.getContext('2d', { alpha: false });
    this.image = this.pictureContext.createImageData(kScreenWidth, kScreenHeight);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.palette = new Uint8Array(48);   // the game's 16 colours, r g b
    this.colours = new Uint32Array(16);  // the same as ImageData words
    this.magnify = 1;                    // canvas pixels per picture pixel
    this.painted = false;                // the picture holds the game's screen
  }

  setPalette(rgb) {
    this.palette = rgb;
    for (let i = 0; i < 16; ++i) {
      this.colours[i] = (0xff000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i]) >>> 0;
    }
  }

  // Paints rows `top` to `bottom` of the framebuffer at `start` of the
  // game's memory `heap`: the picture keeps the others as they were last
  // painted, which is how the framebuffer still has them.
  paint(heap, start, top = 0, bottom = kScreenHeight - 1) {
    const end = (bottom + 1) * kScreenWidth;
    for (let i = top * kScreenWidth; i < end; ++i) this.pixels[i] = this.colours[heap[start + i] & 15];
    this.pictureContext.putImageData(this.image, 0, 0, 0, top, kScreenWidth, bottom + 1 - top);
    this.painted = true;
    this.show(top, bottom);
  }

  // Shows rows `top` to `bottom` of the picture on the canvas; nothing
  // before the first paint (the canvas is black, and "Loading" covers it).
  show(top = 0, bottom = kScreenHeight - 1) {
    if (!this.painted) return;
    const scale = this.magnify;
    this.context.imageSmoothingEnabled = false;
    this.context.drawImage(
        this.picture, 0, top, kScreenWidth, bottom + 1 - top, 0, top * scale, kScreenWidth * scale,
        (bottom + 1 - top) * scale);
  }

  // Shows the screen at `size` ({ width, height } in CSS pixels, `factor`
  // the whole number of device pixels per screen pixel, 0 for none). A
  // whole factor is the picture itself, enlarged pixel by pixel. A
  // fractional size would make pixels of two widths; instead the picture
  // is enlarged by whole pixels past the size and the browser reduces that
  // smoothly, which keeps every pixel the same width, its edges a little
  // soft.
  resize(size, ratio) {
    const magnify = size.factor > 0 ? 1 : Math.max(1, Math.ceil((size.width * ratio) / kScreenWidth - 1e-9));
    this.canvas.style.width = size.width + 'px';
    this.canvas.style.height = size.height + 'px';
    this.canvas.classList.toggle('whole', size.factor > 0);
    if (magnify === this.magnify) return;
    this.magnify = magnify;
    this.canvas.width = kScreenWidth * magnify;
    this.canvas.height = kScreenHeight * magnify;
    this.show();
  }

  // The picture as palette indices, one a pixel (255: no palette colour).
  indices() {
    const rgba = this.pictureContext.getImageData(0, 0, kScreenWidth, kScreenHeight).data;
    const index = new Map();
    for (let i = 15; i >= 0; --i) {
      index.set((this.palette[3 * i] << 16) | (this.palette[3 * i + 1] << 8) | this.palette[3 * i + 2], i);
    }
    const out = new Uint8Array(rgba.length / 4);
    for (let i = 0; i < out.length; ++i) {
      const found = index.get((rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2]);
      out[i] = found === undefined ? 255 : found;
    }
    return out;
  }
}
