"""Binary captures made at test time: sigrok sessions built by hand from the
format's public description, HDF5 files through h5py."""

import zipfile

import numpy as np


def sigrok_metadata(samplerate, probes, analog, unitsize=1, total_probes=None):
    """The INI text of a session's metadata: `probes` maps a probe's number (from 1) to its name,
    `analog` a channel index (after the probes) to its name."""
    lines = ["[global]", "sigrok version=0.5.2", "", "[device 1]", "capturefile=logic-1",
             f"total probes={total_probes if total_probes is not None else len(probes)}",
             f"samplerate={samplerate}", f"total analog={len(analog)}"]
    lines += [f"probe{k}={name}" for k, name in probes.items()]
    lines += [f"analog{k}={name}" for k, name in analog.items()]
    lines.append(f"unitsize={unitsize}")
    return "\n".join(lines) + "\n"


def write_sigrok(path, metadata, logic=b"", analog=None, chunk=None):
    """A session file: `logic` the packed logic samples, `analog` maps a channel index to its
    float32 samples; each is stored in chunks of `chunk` bytes (one chunk when None)."""
    def chunks(data):
        size = chunk or max(len(data), 1)
        return [data[at:at + size] for at in range(0, len(data), size)] or [b""]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("version", "2")
        archive.writestr("metadata", metadata)
        if logic:
            for k, part in enumerate(chunks(logic), 1):
                archive.writestr(f"logic-1-{k}", part)
        for index, samples in (analog or {}).items():
            for k, part in enumerate(chunks(np.asarray(samples, "<f4").tobytes()), 1):
                archive.writestr(f"analog-1-{index}-{k}", part)
    return path


def write_hdf5(path, datasets, attributes=None):
    """An HDF5 file of `datasets` (path -> array), each with its `attributes` (path -> dict)."""
    import h5py
    with h5py.File(path, "w") as f:
        for name, data in datasets.items():
            made = f.create_dataset(name, data=data)
            for key, value in (attributes or {}).get(name, {}).items():
                made.attrs[key] = np.bytes_(value) if isinstance(value, str) else value
    return path
