// Plays the game's mix: 1/60 s blocks of interleaved stereo samples arrive
// from the page and wait in a small ring; at most about 50 ms stay queued
// (older samples are dropped), so the sound keeps up with the picture.
'use strict';

const most_queued = 2205;  // sample frames: 50 ms at 44100 Hz

class OmbrastSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(2 * 4096);
    this.read = 0;    // sample frame read next
    this.queued = 0;  // sample frames waiting
    this.heard = 0;   // sample frames played that were not silent
    this.played = 0;
    this.port.onmessage = (message) => this.push(message.data);
  }

  push(block) {
    const size = this.ring.length / 2;
    for (let i = 0; i + 1 < block.length; i += 2) {
      const at = (this.read + this.queued) % size;
      this.ring[2 * at] = block[i];
      this.ring[2 * at + 1] = block[i + 1];
      if (this.queued < most_queued) {
        this.queued += 1;
      } else {
        this.read = (this.read + 1) % size;
      }
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const size = this.ring.length / 2;
    for (let i = 0; i < left.length; i += 1) {
      if (this.queued > 0) {
        left[i] = this.ring[2 * this.read];
        right[i] = this.ring[2 * this.read + 1];
        if (left[i] !== 0 || right[i] !== 0) this.heard += 1;
        this.read = (this.read + 1) % size;
        this.queued -= 1;
      } else {
        left[i] = 0;
        right[i] = 0;
      }
    }
    this.played += left.length;
    if (this.played % 4096 < left.length) this.port.postMessage({ heard: this.heard, played: this.played });
    return true;
  }
}

registerProcessor('ombrast-sound', OmbrastSound);
