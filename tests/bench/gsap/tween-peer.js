// Benchmark peer for the timeline facility: 64,000 float tweens updated per frame, driven
// headless in Node. The ticker is unhooked and lag smoothing is off, so every frame advances the
// root timeline by exactly 1/60 s and the measured time is the update alone.
'use strict';

const { gsap } = require('gsap');

const TWEENS = Number(process.env.TWEENS || 64000);
const WARMUP_FRAMES = Number(process.env.WARMUP_FRAMES || 60);
const FRAMES = Number(process.env.FRAMES || 300);
const FRAME = 1 / 60;

gsap.ticker.lagSmoothing(0);
gsap.ticker.remove(gsap.updateRoot);

// One plain object per tween, each tween moving one number; the duration is long enough that no
// tween completes while frames are measured.
const targets = [];
for (let i = 0; i < TWEENS; ++i) {
  const target = { value: 0 };
  targets.push(target);
  gsap.to(target, { value: 100 + (i % 7), duration: 1000, ease: 'power1.out' });
}

let time = 0;
for (let i = 0; i < WARMUP_FRAMES; ++i) {
  time += FRAME;
  gsap.updateRoot(time);
}

const samples = [];
for (let i = 0; i < FRAMES; ++i) {
  time += FRAME;
  const start = process.hrtime.bigint();
  gsap.updateRoot(time);
  samples.push(Number(process.hrtime.bigint() - start) / 1e6);
}
samples.sort((a, b) => a - b);
const median = samples[Math.floor(samples.length / 2)];

// A cheap check that the tweens really ran.
if (!(targets[0].value > 0 && targets[0].value < 100)) {
  console.error('tween-peer: the tweens did not advance');
  process.exit(1);
}

console.log(JSON.stringify({ peer: 'gsap', version: gsap.version, tweens: TWEENS, frames: FRAMES,
                             median_ms: Number(median.toFixed(4)),
                             min_ms: Number(samples[0].toFixed(4)) }));
// The unhooked ticker still owns a timer that would keep Node alive.
gsap.ticker.sleep();
process.exit(0);
