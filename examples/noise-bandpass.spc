# Noise through a band-pass: white noise filtered to a narrow band around 1 kHz, a wind-like whistle.
# It needs no input; say how long and at what rate:
#   spcpp --frames 96000 --rate 48000 --out whistle.wav examples/noise-bandpass.spc
pipe = ZQ_Soundpipe -bl 512 -b
noise = ZQ_Buffer
out = ZQ_Buffer -t out
ZQ_Gener_White -o $noise
ZQ_Effect_Bapass -i $noise -o $out -f 1000 -q 0.9
ZQ_Soundpipe $pipe -e
