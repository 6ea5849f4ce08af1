# Writes golden.solidbak from fixed inputs with Python's own gzip, PBKDF2 and AES, independently of
# the C++ code that reads it: python3 make_golden.py
import base64, gzip, hashlib, json
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

key = "correct horse ü"
salt = bytes(range(16))
iv = bytes(range(16, 32))
payload = {"files": [
    {"path": "accounts.ttl", "content": "<#a> <#b> \"Grüße\" .", "encrypted": True},
    {"path": "notes/plain.txt", "content": "plain words", "encrypted": False},
    {"path": "big.bin", "content": base64.b64encode(bytes(range(256))).decode(), "large": True},
]}
aes_key = hashlib.pbkdf2_hmac("sha256", b"veltrix-backup/v1/aes-key" + key.encode(), salt, 150000, 32)
fingerprint = hashlib.pbkdf2_hmac("sha256", b"veltrix-backup/v1/fingerprint" + key.encode(), salt, 150000, 32)
padder = padding.PKCS7(128).padder()
plain = padder.update(json.dumps(payload).encode()) + padder.finalize()
encryptor = Cipher(algorithms.AES(aes_key), modes.CBC(iv)).encryptor()
sealed = encryptor.update(plain) + encryptor.finalize()
header = {
    "magic": "veltrix-backup", "formatVersion": 1, "appId": "golden-app",
    "appUrl": "http://localhost:3000/someone/golden-app/data/", "createdAt": "2026-01-02T03:04:05.000Z",
    "fileCount": 3,
    "kdf": {"algorithm": "PBKDF2-HMAC-SHA256", "iterations": 150000, "salt": base64.b64encode(salt).decode()},
    "cipher": {"algorithm": "AES-256-CBC", "iv": base64.b64encode(iv).decode()},
    "keyFingerprint": base64.b64encode(fingerprint).decode(),
    "payload": base64.b64encode(sealed).decode(),
}
with open("golden.solidbak", "wb") as out:
    out.write(gzip.compress(json.dumps(header).encode(), mtime=0))
