ardour { ["type"] = "dsp", name = "QORV Check Meter", category = "Utility", license = "MIT", author = "qorv", description = "per-channel RMS over @LENGTH@ windows, published in shmem" }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
local acc = { 0, 0 }
local cnt = 0
local win = math.floor (48000 / @PER_SECOND@)
function dsp_init (rate) win = math.floor (rate / @PER_SECOND@) self:shmem ():allocate (3) self:shmem ():clear () end
function dsp_run (ins, outs, n_samples)
  local shm = self:shmem ():to_float (0):array ()
  for c = 1, 2 do
    if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
    local a = outs[c]:array ()
    local s = 0
    for i = 1, n_samples do s = s + a[i] * a[i] end
    acc[c] = acc[c] + s
  end
  cnt = cnt + n_samples
  if cnt >= win then
    shm[1] = math.sqrt (acc[1] / cnt)
    shm[2] = math.sqrt (acc[2] / cnt)
    shm[3] = shm[3] + 1
    acc[1] = 0 acc[2] = 0 cnt = 0
  end
end
