# The product's signal path, built as the plug-in builds it: the input is copied into a middle
# buffer, high-passed from the input into that same buffer, and copied to the output, so that the
# on/off crossfade reaches the output through the second copy.
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t buf_i
mid = ZQ_Buffer -t lpf_buffer
copyIn = ZQ_Effect_Copy -i $in -o $mid
hipass = ZQ_Effect_Hipass -i $in -o $mid
out = ZQ_Buffer -t buf_o
copyOut = ZQ_Effect_Copy -i $mid -o $out
ZQ_Soundpipe $pipe -e

# The host's sample rate reaches every effect; the cutoff knob sends whole hertz.
ZQ_Effect $copyIn -clock 44100
ZQ_Effect $hipass -clock 44100
ZQ_Effect $copyOut -clock 44100
ZQ_Effect_Hipass $hipass -f 1500

# The report: block length, buffers (name, length), the effects in processing order (each answers the
# one after it), and the filter's settings.
ZQ_Soundpipe $pipe -bl
ZQ_Buffer $in -t -l
ZQ_Buffer $mid -t -l
ZQ_Buffer $out -t -l
ZQ_Effect $copyIn -before -mode -on
ZQ_Effect $hipass -before -mode -on
ZQ_Effect $copyOut -before -mode -on
ZQ_Effect_Hipass $hipass -i -o -clock -f

# Switching the filter off and on again, as the State button does.
ZQ_Effect $hipass -on 0 -on
ZQ_Effect $hipass -on 1 -on

# Taken down as the application does: the effects, then the buffers, the pipe last.
ZQ_Effect_Copy $copyOut -delete
ZQ_Effect_Hipass $hipass -delete
ZQ_Effect_Copy $copyIn -delete
ZQ_Buffer $out -delete
ZQ_Buffer $mid -delete
ZQ_Buffer $in -delete
ZQ_Soundpipe $pipe -delete
