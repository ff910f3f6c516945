// Reading the page's PNG screenshots and the desktop replay's BMP pictures as RGB pixels, and
// comparing rectangles of them.
import zlib from 'node:zlib';

// A picture: { width, height, rgb } with 3 bytes a pixel, rows from the top.
export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0, height = 0, depth = 0, colour = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      if (body[12] !== 0) throw new Error('interlaced PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colour];
  if (depth !== 8 || !channels) throw new Error(`PNG of depth ${depth} and colour type ${colour}`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? out[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; p++) {
    for (let k = 0; k < 3; k++) rgb[p * 3 + k] = out[p * channels + k];
  }
  return { width, height, rgb };
}

// SDL_SaveBMP's 24-bit pictures (BGR, rows from the bottom unless the height is negative).
export function readBmp(buffer) {
  if (buffer.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP');
  const start = buffer.readUInt32LE(10);
  const width = buffer.readInt32LE(18);
  const rawHeight = buffer.readInt32LE(22);
  const bits = buffer.readUInt16LE(28);
  if (bits !== 24) throw new Error(`BMP of ${bits} bits`);
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = start + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      rgb[(y * width + x) * 3] = buffer[row + x * 3 + 2];
      rgb[(y * width + x) * 3 + 1] = buffer[row + x * 3 + 1];
      rgb[(y * width + x) * 3 + 2] = buffer[row + x * 3];
    }
  }
  return { width, height, rgb };
}

// How many pixels of the rectangle [x1, x2) x [y1, y2) differ between the two pictures.
export function differingPixels(a, b, [x1, y1, x2, y2]) {
  let count = 0;
  for (let y = y1; y < y2; y++) {
    for (let x = x1; x < x2; x++) {
      const i = (y * a.width + x) * 3, j = (y * b.width + x) * 3;
      if (a.rgb[i] !== b.rgb[j] || a.rgb[i + 1] !== b.rgb[j + 1] || a.rgb[i + 2] !== b.rgb[j + 2]) count++;
    }
  }
  return count;
}
